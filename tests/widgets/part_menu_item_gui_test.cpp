// A part's own menu entries in a real menu bar (under Xvfb): an item goes to the end of its menu in
// the order the parts make theirs, a choice reaches its callback, and once it is gone the menu and
// the frame's handlers are as they were before; submenus, radio groups, commands and separators
// behave the same way. Without the menu nothing is added and nothing fails.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <optional>

#include "client/widget_base/part_menu_item.h"

namespace {

class part_menu_items : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "part_menu_item_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "parts");
    auto* bar = new wxMenuBar();
    bar->Append(new wxMenu(), "&File");
    preferences_ = new wxMenu();
    preferences_->Append(wxID_PREFERENCES, "&Settings...");
    bar->Append(preferences_, "&Preferences");
    frame_->SetMenuBar(bar);
  }
  void TearDown() override { frame_->Destroy(); }

  // What choosing the item with that identifier does: whether a handler took it.
  bool choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_);
    return frame_->ProcessWindowEvent(event);
  }
  wxMenuItem* last_item() { return preferences_->FindItemByPosition(preferences_->GetMenuItemCount() - 1); }

  wxFrame* frame_ = nullptr;
  wxMenu* preferences_ = nullptr;
};

TEST_F(part_menu_items, items_go_to_the_end_in_order_and_reach_their_own_callback) {
  int first_chosen = 0, second_chosen = 0;
  std::optional<part_menu_item> first, second;
  first.emplace(*frame_, "Preferences", "&First", [&] { ++first_chosen; });
  second.emplace(*frame_, "Preferences", "&Second", [&] { ++second_chosen; });

  ASSERT_EQ(preferences_->GetMenuItemCount(), 3u);
  wxMenuItem* a = preferences_->FindItemByPosition(1);
  wxMenuItem* b = preferences_->FindItemByPosition(2);
  EXPECT_EQ(a->GetItemLabel(), "&First");
  EXPECT_EQ(b->GetItemLabel(), "&Second");
  EXPECT_TRUE(a->IsCheckable());
  EXPECT_TRUE(b->IsCheckable());
  EXPECT_NE(a->GetId(), b->GetId());
  EXPECT_NE(a->GetId(), wxID_PREFERENCES);

  EXPECT_TRUE(choose(b->GetId()));
  EXPECT_EQ(first_chosen, 0);
  EXPECT_EQ(second_chosen, 1);

  second->check(true);
  EXPECT_TRUE(b->IsChecked());
  EXPECT_FALSE(a->IsChecked());
  second->check(false);
  EXPECT_FALSE(b->IsChecked());

  // The first one goes: the second keeps its place and its handler, the first's choice is no one's.
  const int first_id = a->GetId();
  const int second_id = b->GetId();
  first.reset();
  ASSERT_EQ(preferences_->GetMenuItemCount(), 2u);
  EXPECT_EQ(last_item()->GetId(), second_id);
  EXPECT_FALSE(choose(first_id));
  EXPECT_EQ(first_chosen, 0);
  EXPECT_TRUE(choose(second_id));
  EXPECT_EQ(second_chosen, 2);

  second.reset();
  ASSERT_EQ(preferences_->GetMenuItemCount(), 1u);
  EXPECT_EQ(last_item()->GetId(), wxID_PREFERENCES);
  EXPECT_FALSE(choose(second_id));
  EXPECT_EQ(second_chosen, 2);
}

// An item placed after a given entry lands just after it (a second one after the first keeps
// their order); after an entry the menu does not have, it goes to the end.
TEST_F(part_menu_items, an_item_follows_the_entry_it_names) {
  preferences_->Append(wxID_ABOUT, "&About");
  std::optional<part_menu_item> first, second, stray;
  first.emplace(*frame_, "Preferences", "&First", [] {}, "&Settings...");
  second.emplace(*frame_, "Preferences", "&Second", [] {}, "&First");
  stray.emplace(*frame_, "Preferences", "S&tray", [] {}, "No Such Entry");
  ASSERT_EQ(preferences_->GetMenuItemCount(), 5u);
  const char* expected[] = {"&Settings...", "&First", "&Second", "&About", "S&tray"};
  for (size_t at = 0; at < 5; ++at) EXPECT_EQ(preferences_->FindItemByPosition(at)->GetItemLabel(), expected[at]) << at;
}

// A part's submenu with a radio group and a check item in it, reached by "menu/submenu": choosing
// a style reaches its own callback, checking one radio item unchecks the other, and once the
// items and the submenu are gone the menu is as before.
TEST_F(part_menu_items, a_submenu_holds_a_radio_group_and_goes_with_its_items) {
  int chosen = -1;
  std::optional<part_submenu> submenu;
  std::optional<part_menu_item> off, on, invert;
  submenu.emplace(*frame_, "Preferences", "Group", "&Settings...");
  off.emplace(*frame_, "Preferences/Group", "Off", [&] { chosen = 0; }, wxString(), part_menu_kind::radio);
  on.emplace(*frame_, "Preferences/Group", "On", [&] { chosen = 1; }, wxString(), part_menu_kind::radio);
  invert.emplace(*frame_, "Preferences/Group", "Invert", [] {});
  ASSERT_EQ(preferences_->GetMenuItemCount(), 2u);
  wxMenuItem* group = preferences_->FindItemByPosition(1);
  ASSERT_TRUE(group->IsSubMenu());
  wxMenu* items = group->GetSubMenu();
  ASSERT_EQ(items->GetMenuItemCount(), 3u);
  wxMenuItem* first = items->FindItemByPosition(0);
  wxMenuItem* second = items->FindItemByPosition(1);
  EXPECT_EQ(first->GetKind(), wxITEM_RADIO);
  EXPECT_EQ(items->FindItemByPosition(2)->GetKind(), wxITEM_CHECK);

  EXPECT_TRUE(choose(second->GetId()));
  EXPECT_EQ(chosen, 1);
  on->check(true);
  EXPECT_TRUE(second->IsChecked());
  EXPECT_FALSE(first->IsChecked());
  off->check(true);
  EXPECT_TRUE(first->IsChecked());
  EXPECT_FALSE(second->IsChecked());
  off->check(false);  // a radio item is unchecked only by checking another
  EXPECT_TRUE(first->IsChecked());

  const int first_id = first->GetId();
  off.reset();
  on.reset();
  invert.reset();
  EXPECT_EQ(items->GetMenuItemCount(), 0u);
  submenu.reset();
  ASSERT_EQ(preferences_->GetMenuItemCount(), 1u);
  EXPECT_FALSE(choose(first_id));
}

// A command entry is enabled and disabled by its part; a separator is removed like any entry.
TEST_F(part_menu_items, commands_enable_and_separators_go_with_their_part) {
  int chosen = 0;
  std::optional<part_menu_item> line, command;
  line.emplace(*frame_, "Preferences", wxString(), [] {}, wxString(), part_menu_kind::separator);
  command.emplace(*frame_, "Preferences", "&Reset", [&] { ++chosen; }, wxString(), part_menu_kind::command);
  ASSERT_EQ(preferences_->GetMenuItemCount(), 3u);
  EXPECT_TRUE(preferences_->FindItemByPosition(1)->IsSeparator());
  wxMenuItem* reset = last_item();
  EXPECT_FALSE(reset->IsCheckable());
  command->check(true);  // a command has no mark: nothing happens (the toolkit would assert)
  command->enable(false);
  EXPECT_FALSE(reset->IsEnabled());
  command->enable(true);
  EXPECT_TRUE(reset->IsEnabled());
  EXPECT_TRUE(choose(reset->GetId()));
  EXPECT_EQ(chosen, 1);
  line.reset();
  ASSERT_EQ(preferences_->GetMenuItemCount(), 2u);
  EXPECT_FALSE(preferences_->FindItemByPosition(1)->IsSeparator());
  command.reset();
  EXPECT_EQ(preferences_->GetMenuItemCount(), 1u);
}

TEST_F(part_menu_items, without_the_menu_nothing_is_added) {
  int chosen = 0;
  const size_t before = preferences_->GetMenuItemCount();
  {
    part_menu_item item(*frame_, "Options", "&Lost", [&] { ++chosen; });
    item.check(true);
    item.enable(false);
    part_submenu submenu(*frame_, "Options", "Lost");
    part_menu_item inner(*frame_, "Preferences/No Such Submenu", "&Lost", [&] { ++chosen; });
    EXPECT_EQ(preferences_->GetMenuItemCount(), before);
  }
  // A frame without a menu bar at all.
  auto* bare = new wxFrame(nullptr, wxID_ANY, "bare");
  {
    part_menu_item item(*bare, "Preferences", "&Lost", [&] { ++chosen; });
    item.check(true);
  }
  bare->Destroy();
  EXPECT_EQ(chosen, 0);
}

}  // namespace
