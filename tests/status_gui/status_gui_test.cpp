// The status widgets on a real (virtual) display: the status bar with ping, time, icons and the
// sky picture, the padlock that a click releases, the vitals display through a fight, the frame
// flash, and the group display in its own area and docked into the main scrollback.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "client/config/launch_options.h"
#include "client/config/tconfig.h"
#include "client/display/textctrl_window.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/embedded_window.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widgets/group_display/group_display_part.h"
#include "client/widgets/group_display/group_display_window.h"
#include "client/widgets/status_bar/status_bar_keys.h"
#include "client/widgets/status_bar/status_bar_part.h"
#include "client/widgets/status_bar/status_bar_window.h"
#include "client/widgets/status_display/status_display_keys.h"
#include "client/widgets/status_display/status_display_part.h"
#include "client/widgets/status_display/status_display_window.h"
#include "core/timers.h"

// Last: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Drives the status bar, the vitals display and the group display on a live X display through
// wxWidgets, and reads back the pixels the X server shows. tick advances the core timers by 20 ms
// and drains pending wx events. grab copies a window's client area from the root window, and
// grab_when and tick_until repeat until a condition holds or time runs out, because the server
// maps and paints in its own time. The fixture builds one frame with a scrollback, the three
// widgets and a TConfig of their keys; these are shared by every test and carry state from one
// test to the next. The last test instead builds the widgets through their parts with a stub host.
void tick(int count = 1) {
  for (int i = 0; i < count; ++i) {
    timers_run(20);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Checks done before each tick and once more after the deadline, so a condition met during the
// final tick still counts. The default limit is 5 s.
template <typename Fn>
bool tick_until(Fn done, int milliseconds = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    tick();
  }
  return done();
}

// A window's pixels as the X server shows them, 0xRRGGBB, row by row.
struct shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Outside the picture the answer is 0xdeadbeef, which no pixel can equal because pixels are
  // masked to 24 bits. Any colour comparison there therefore fails.
  uint32_t at(int x, int y) const {
    return (x >= 0 && y >= 0 && x < width && y < height) ? pixels[size_t(y) * width + x] : 0xdeadbeef;
  }
  int count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : pixels) n += p == colour;
    return n;
  }
};

// Refresh(false) queues a repaint without erasing, the ticks dispatch it, and Update flushes any
// paint still pending. Only then is the screen read. The read is from the root window under the
// client rectangle, so anything covering the window is captured too. Each grab opens and closes
// its own X connection.
shot grab(wxWindow* window) {
  window->Refresh(false);
  tick(3);
  window->Update();
  shot s;
  wxSize size = window->GetClientSize();
  s.width = size.GetWidth();
  s.height = size.GetHeight();
  wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  Display* x = XOpenDisplay(nullptr);
  if (!x) return s;
  XImage* image = XGetImage(x, DefaultRootWindow(x), origin.x, origin.y, unsigned(s.width), unsigned(s.height),
                            AllPlanes, ZPixmap);
  if (image) {
    for (int y = 0; y < s.height; ++y)
      for (int xx = 0; xx < s.width; ++xx) s.pixels.push_back(uint32_t(XGetPixel(image, xx, y) & 0xffffff));
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return s;
}

// Grabs until the picture shows what is expected (the X server maps and paints in its own time).
template <typename Fn>
shot grab_when(wxWindow* window, Fn ready, int milliseconds = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // Always grabs at least once and returns the last shot even if ready never held, so callers
  // still check the result themselves.
  shot s = grab(window);
  while (!ready(s) && std::chrono::steady_clock::now() < end) s = grab(window);
  return s;
}

// Runs xdotool through the shell and is true only on exit status 0.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

class status_widgets : public ::testing::Test {
 protected:
  // argc and argv are static because wx keeps them for the application's lifetime. An active
  // wxEventLoop is installed so that tick always finds one to dispatch. The bar sits at y 420 (700
  // x 21), the vitals at y 350 (700 x 42) and the group at x 720. tick(25) lets the frame map and
  // paint.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "status_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    wxEventLoopBase::SetActive(new wxEventLoop());
    frame = new wxFrame(nullptr, wxID_ANY, "status host", wxPoint(10, 10), wxSize(900, 600));
    host = new wxPanel(frame);
    scrollback = new krel_main_ansi_display(host);
    scrollback->SetSize(0, 0, 700, 300);
    widget_config = new TConfig();
    // The keys their parts register, which the windows read by name.
    for (const auto& keys : {status_bar_config_keys(), group_display_config_keys(), status_display_config_keys()}) {
      for (const auto& key : keys) widget_config->register_key(key);
    }
    bar = new krel_status_bar(host, *widget_config);
    // Gives the bar the scrollback whose held state the padlock shows and which a padlock click
    // releases.
    bar->scrollback = [] { return scrollback; };
    bar->place(0, 420, 700, 21);
    vitals = new krel_status_display(host, *widget_config);
    vitals->place(0, 350, 700, 42);
    group = new krel_group_display(host, *widget_config);
    group->set_rect(720, 10, 160, 40);
    frame->Show();
    tick(25);
  }
  static void TearDownTestSuite() {
    // Destroy on a top-level frame is deferred, so the ticks let idle processing delete it before
    // wxEntryCleanup. The configuration goes last because the widgets referred to it.
    frame->Destroy();
    tick(5);
    wxEntryCleanup();
    delete widget_config;
  }
  // The configuration the windows read their switches from.
  static TConfig* widget_config;
  static wxFrame* frame;
  static wxPanel* host;
  static krel_main_ansi_display* scrollback;
  static krel_status_bar* bar;
  static krel_status_display* vitals;
  static krel_group_display* group;
};

TConfig* status_widgets::widget_config = nullptr;
wxFrame* status_widgets::frame = nullptr;
wxPanel* status_widgets::host = nullptr;
krel_main_ansi_display* status_widgets::scrollback = nullptr;
krel_status_bar* status_widgets::bar = nullptr;
krel_status_display* status_widgets::vitals = nullptr;
krel_group_display* status_widgets::group = nullptr;

TEST_F(status_widgets, status_bar_shows_ping_time_icons_and_the_noon_sky) {
  EXPECT_FALSE(bar->IsShown()) << "hidden until the player is in the game";
  // The noon array is passed as it stands. Icon 0 is set, and bar->tick() brings the model's state
  // onto the window.
  bar->show(1);
  bar->show_sky_bar(1);
  bar->set_ping(42);
  const int noon[5] = {1, 1, 0, 0, 720};
  bar->set_sky_and_time("12:00 pm", noon);
  const int icons[5] = {1, 0, 0, 0, 0};
  bar->set_icons(icons);
  bar->tick();
  shot s = grab_when(bar, [](const shot& s) { return s.at(350, 0) == 0xffffffu; });
  ASSERT_EQ(s.width, 700);
  EXPECT_EQ(s.at(350, 0), 0xffffffu) << "frame";
  EXPECT_EQ(s.at(1, 10), 0x808080u) << "inner left frame column";
  const krel_status_bar_layout& l = bar->model().layout();
  int green = 0;
  for (int x = l.ping_x; x <= l.ping_end; ++x)
    for (int y = 0; y < 21; ++y) green += (s.at(x, y) & 0xff00ffu) == 0 && (s.at(x, y) >> 8 & 255) > 200;
  EXPECT_GT(green, 5) << "the ping in green";
  int icon_pixels = 0;
  for (int x = 2; x < 18; ++x)
    for (int y = 2; y < 18; ++y) icon_pixels += s.at(x, y) != 0;
  EXPECT_GT(icon_pixels, 10) << "the not-wielding icon";

  // The sky bar is its own child window of the layout's sky_width, so it is grabbed separately.
  shot sky = grab_when(&bar->sky_bar(), [](const shot& s) { return s.at(s.width - 5, s.height - 2) == 0x55aaffu; });
  ASSERT_EQ(sky.width, l.sky_width);
  EXPECT_EQ(sky.at(sky.width - 5, sky.height - 2), 0x55aaffu) << "the clear noon sky (85, 170, 255)";
  EXPECT_EQ(sky.at(sky.width * 425 / 1000, sky.height / 2), 0xffffffu) << "the sun at 0.425 of the width";
  EXPECT_EQ(bar->sky_bar().GetToolTipText(), "The sky is clear.");

  const int indoors[5] = {0, 0, 0, 0, 720};
  // With the first four entries zero, the middle of the sky is black and there is a grey 0xa0a0a0
  // pixel at (0, 3).
  bar->set_sky_and_time("12:00 pm", indoors);
  sky = grab_when(&bar->sky_bar(), [](const shot& s) { return s.at(0, 3) == 0xa0a0a0u; });
  EXPECT_EQ(sky.at(sky.width / 2, sky.height / 2), 0u) << "no sky from here";
  EXPECT_EQ(sky.at(0, 3), 0xa0a0a0u);
}

TEST_F(status_widgets, padlock_shows_while_held_and_a_click_releases_it) {
  bar->show(1);
  // hold_view stops the scrollback from following, and the bar's tick picks that state up. Padlock
  // pixels are counted as those neither black nor white, in rows 3..17 right of lock_x.
  scrollback->hold_view();
  ASSERT_FALSE(scrollback->is_following());
  bar->tick();
  const krel_status_bar_layout& l = bar->model().layout();
  shot s = grab_when(bar, [&](const shot& s) { return s.at(l.lock_x + 4, 12) != 0u; });
  int lock_pixels = 0;
  for (int x = l.lock_x; x < 700 - 2; ++x)
    for (int y = 3; y < 18; ++y) lock_pixels += s.at(x, y) != 0 && s.at(x, y) != 0xffffffu;
  EXPECT_GT(lock_pixels, 20) << "the padlock";
  wxPoint lock = bar->ClientToScreen(wxPoint(l.lock_x + 6, 10));
  // Screen coordinates come from ClientToScreen; --sync waits until the pointer has arrived before
  // clicking.
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(lock.x) + " " + std::to_string(lock.y) + " click 1"));
  ASSERT_TRUE(tick_until([] { return scrollback->is_following(); })) << "the click releases the hold";
  bar->tick();
  s = grab_when(bar, [&](const shot& s) { return s.at(l.lock_x + 4, 12) == 0u; });
  lock_pixels = 0;
  for (int x = l.lock_x; x < 700 - 2; ++x)
    for (int y = 3; y < 18; ++y) lock_pixels += s.at(x, y) != 0 && s.at(x, y) != 0xffffffu;
  EXPECT_EQ(lock_pixels, 0);
  // Moves the pointer off the widgets so it no longer rests over the bar for the tests that
  // follow.
  ASSERT_TRUE(xdotool("mousemove --sync 1000 700"));
}

TEST_F(status_widgets, vitals_follow_a_fight) {
  vitals->show(1);
  vitals->set_parts(1, 1, 1);
  const int start[6] = {100, 100, 50, 50, 100, 100};
  vitals->set_vitals(start);
  vitals->set_enemy("a giant rat", 100);
  vitals->refresh_if_dirty();
  const krel_vitals_layout& l = vitals->model().layout();
  // The layout reference l is read live inside the lambdas, so it reflects whatever the last
  // lay_out produced.
  shot before = grab_when(vitals, [&](const shot& s) { return s.at(l.hp_x + 2, l.vitals_y + 2) == 0x800000u; });
  EXPECT_EQ(before.at(l.hp_x + l.bar_width - 2, l.vitals_y + 2), 0x800000u) << "full health in dark red";
  EXPECT_EQ(before.at(l.enemy_x + l.bar_width - 2, l.enemy_y + 2), 0x804020u) << "the enemy at full health";

  const int hurt[6] = {40, 100, 50, 50, 100, 100};
  // Health 40/100 leaves the bar's right end black but its left end dark red, and the enemy at 30
  // leaves its right end black.
  vitals->set_vitals(hurt);
  vitals->set_enemy("a giant rat", 30);
  vitals->refresh_if_dirty();
  shot after = grab_when(vitals, [&](const shot& s) { return s.at(l.enemy_x + l.bar_width - 2, l.enemy_y + 2) == 0u; });
  EXPECT_EQ(after.at(l.hp_x + l.bar_width - 2, l.vitals_y + 2), 0u) << "health lost";
  EXPECT_EQ(after.at(l.hp_x + 2, l.vitals_y + 2), 0x800000u);
  EXPECT_EQ(after.at(l.enemy_x + l.bar_width - 2, l.enemy_y + 2), 0u) << "the enemy hurt";

  // The fight ends with the enemy bar switched off: its part goes.
  widget_config->set("enemy_hpbar_enable", 0);
  vitals->set_enemy("", -1);
  EXPECT_FALSE(vitals->model().show_enemy());
  widget_config->set("enemy_hpbar_enable", 1);
  vitals->set_parts(1, 1, 1);

  // The frame flash blinks the top edge white and black, then stops.
  vitals->flash_frame();
  // One tick after flash_frame the state is white and the top row shows it. tick_until waits for
  // the state to return to none.
  tick(1);
  EXPECT_EQ(vitals->frame_flash(), frame_flash_state::white);
  EXPECT_EQ(grab(vitals).at(300, 0), 0xffffffu);
  ASSERT_TRUE(tick_until([] { return vitals->frame_flash() == frame_flash_state::none; }));
  // reset_vitals hides the widget and clears the enemy.
  vitals->reset_vitals();
  EXPECT_FALSE(vitals->IsShown());
  EXPECT_EQ(vitals->model().enemy_name(), "(no enemy)");
}

TEST_F(status_widgets, group_in_its_own_area) {
  // Three lines of six numbers and a name; update_group returns 1 here, and the window shows
  // itself at its required height.
  EXPECT_EQ(group->update_group("60 100 50 50 70 100 Bob\n90 90 10 40 100 100 Aldo\n20 40 0 0 60 60 -Rex-\n"), 1);
  ASSERT_TRUE(group->IsShown());
  EXPECT_EQ(group->GetSize().GetHeight(), group->required_height());
  group->refresh_if_dirty();
  // The outline colour comes from the frame's theme, and the bars must show at least 21 pixels of
  // the two bar colours together.
  const uint32_t frame_colour = look_of(frame).button_theme().colour[0].packed();
  shot s = grab_when(group, [&](const shot& s) { return s.at(0, 5) == frame_colour; });
  EXPECT_EQ(s.at(0, 5), frame_colour) << "outline in the theme's frame colour";
  EXPECT_GT(s.count(0xa00000u) + s.count(0xc0c000u), 20) << "bars drawn";

}

// The main window as the parts see it: a frame, the scrollback, the play state and a count of
// layout requests. The dispatch is not needed here.
struct host_services : main_window_services {
  // A stub host. router aborts, so any call to it ends the test run. request_layout only counts
  // calls, and the play state is always playing.
  wxFrame* host_frame = nullptr;
  krel_main_ansi_display* scrollback = nullptr;
  int layouts_requested = 0;
  TConfig configuration;
  krel_launch_options launch;
  wxFrame& frame() override { return *host_frame; }
  dispatch_router& router() override { std::abort(); }
  TConfig& config() override { return configuration; }
  krel_client_system_config& system_config() override { return configuration.system(); }
  const krel_launch_options& launch_options() override { return launch; }
  void process_command_line(const char*, int) override {}
  void process_server_defined_line(const char*, int) override {}
  void transfer_focus_main(wxWindow*) override {}
  void request_layout() override { ++layouts_requested; }
  void layout_now() override {}
  play_state current_play_state() override { return play_state::playing; }
  krel_main_ansi_display* main_output_window() override { return scrollback; }
  void open_url(const char*) override {}
};

// Searches only the frame's direct children by window name and returns nullptr when none matches.
wxWindow* part_window(wxFrame* frame, const char* name) {
  for (wxWindow* child : frame->GetChildren())
    if (child->GetName() == name) return child;
  return nullptr;
}

TEST_F(status_widgets, parts_follow_the_settings_through_the_layout_pass) {
  host_services services;
  services.host_frame = frame;
  services.scrollback = scrollback;
  std::unique_ptr<main_window_part> parts[] = {make_group_display_part(), make_status_display_part(),
                                               make_status_bar_part()};
  TConfig& config = services.config();
  // Each part creates its window as a child of the frame, so part_window finds them under the
  // names the parts give.
  for (auto& part : parts) part->create(services);
  auto* status_bar = static_cast<krel_status_bar*>(part_window(frame, "main status bar"));
  auto* status_display = static_cast<krel_status_display*>(part_window(frame, "main status display"));
  auto* group_display = static_cast<krel_group_display*>(part_window(frame, "main group display"));
  ASSERT_TRUE(status_bar && status_display && group_display);
  group_display->update_group("60 100 50 50 70 100 Bob\n90 90 10 40 100 100 Aldo\n");
  // A group update that changes the display's height asks the host for a layout.
  EXPECT_GT(services.layouts_requested, 0) << "a new height asks for a layout";

  window_layout layout = window_layout::left_bottom;
  // One layout pass: each part describes itself, lay_out_widgets computes an 800 x 560 layout,
  // every part applies the result, and the ticks let the windows move and paint.
  auto lay_out = [&] {
    layout_settings s;
    s.layout = layout;
    layout_parts present;
    for (auto& part : parts) part->describe_for_layout(present);
    layout_result result = lay_out_widgets(800, 560, s, present);
    for (auto& part : parts) part->apply_layout(result);
    tick(3);
    return result;
  };
  // The parts' keys are set by their file elements, as the menus do.
  auto change = [&](std::string_view element, int value) {
    // Sets the key, tells every part through registered_key_changed, then runs a layout pass and
    // returns its result.
    config.set(element, value);
    for (auto& part : parts) part->registered_key_changed(element, config.current());
    return lay_out();
  };

  // Every part reads the initial settings before the first pass.
  for (auto& part : parts) part->apply_all_settings(config.current());
  layout_result all = lay_out();
  EXPECT_TRUE(status_bar->IsShown());
  // Without a button row the status bar is the bottom strip, under the command line.
  EXPECT_EQ(status_bar->GetRect(), wxRect(all.left_edge, 560 - 21, all.command_line.width, 21));
  EXPECT_TRUE(status_display->IsShown());
  EXPECT_EQ(status_display->GetSize().GetHeight(), 42);
  EXPECT_TRUE(group_display->IsShown());
  const int group_height = group_display->required_height();
  // The group sits 2 in from the left and 2 above the bottom at its required height.
  EXPECT_EQ(group_display->GetRect(), wxRect(2, 560 - 2 - group_height, 160, group_height)) << "at the bottom left";

  layout_result no_bar = change("status_bar", 0);
  EXPECT_FALSE(status_bar->IsShown());
  // With the status bar off, the scrollback gains its 21 pixels of height.
  EXPECT_EQ(no_bar.main_output.height, all.main_output.height + 21) << "the scrollback takes the space";
  change("status_bar", 1);
  EXPECT_TRUE(status_bar->IsShown());
  change("sky_bar", 0);
  EXPECT_FALSE(status_bar->sky_bar().IsShown());
  change("sky_bar", 1);
  EXPECT_TRUE(status_bar->sky_bar().IsShown());

  change("enemy_hpbar_enable", 0);
  // With the enemy off, the vitals drop to one 21-high row. With all three parts off the widget
  // hides, and the scrollback gains the full 42.
  EXPECT_EQ(status_display->GetSize().GetHeight(), 21);
  EXPECT_FALSE(status_display->model().show_enemy());
  change("hpbar_enable", 0);
  layout_result no_vitals = change("exp_display", 0);
  EXPECT_FALSE(status_display->IsShown());
  EXPECT_EQ(no_vitals.main_output.height, all.main_output.height + 42);
  for (const char* element : {"enemy_hpbar_enable", "hpbar_enable", "exp_display"}) change(element, 1);
  EXPECT_TRUE(status_display->IsShown());
  EXPECT_TRUE(status_display->model().show_enemy());

  layout_result no_group = change("group_status_display", 0);
  EXPECT_FALSE(group_display->IsShown());
  // With group_status_display at 0 the group hides and the main output starts at x 0. The value 2
  // shows it again, and 1 restores the setting used before.
  EXPECT_EQ(no_group.main_output.x, 0) << "the main area starts at the left edge without the group column";
  change("group_status_display", 2);
  EXPECT_TRUE(group_display->IsShown());
  change("group_status_display", 1);

  // Layout 0 docks the group display into the scrollback's top-right corner (a fifth of the
  // width, 10 from the edges, without a map); back in layout 2 it leaves it again.
  layout = window_layout::embedded;
  layout_settings embedded;
  embedded.layout = layout;
  // arrange_for_layout reparents the group display into the scrollback before the pass, so the
  // layout treats it as docked.
  for (auto& part : parts) part->arrange_for_layout(embedded);
  EXPECT_EQ(group_display->GetParent(), scrollback);
  layout_result docked = lay_out();
  const uint32_t frame_colour = look_of(frame).button_theme().colour[0].packed();
  const int w = docked.main_output.width;
  EXPECT_TRUE(group_display->IsShown());
  // For example, a width w of 700 gives a group 140 wide at x 700 - 140 - 10 = 550, 10 from the
  // top.
  EXPECT_EQ(group_display->GetRect(), wxRect(w - w / 5 - 10, 10, w / 5, group_display->required_height()));
  EXPECT_EQ(docked.output_text_clear_left, w - w / 5 - 10) << "the text keeps clear of it";
  group_display->refresh_if_dirty();
  // The scrollback is grabbed because the docked group is now its child and paints inside its
  // area.
  shot in_scrollback =
      grab_when(scrollback, [&](const shot& s) { return s.at(w - w / 5 - 10, 15) == frame_colour; });
  EXPECT_EQ(in_scrollback.at(w - w / 5 - 10, 15), frame_colour) << "drawn over the scrollback";

  // An update whose first line is bad leaves no members: nothing docked, the text has the whole width.
  group_display->update_group("garbage\n");
  layout_result empty = lay_out();
  EXPECT_FALSE(group_display->IsShown());
  EXPECT_EQ(empty.output_text_clear_left, 0);
  group_display->update_group("60 100 50 50 70 100 Bob\n");
  lay_out();
  EXPECT_TRUE(group_display->IsShown());

  layout = window_layout::left_bottom;
  layout_settings column;
  // column is a default layout_settings whose layout is left as it stands. Arranging with it moves
  // the group display back under the frame.
  for (auto& part : parts) part->arrange_for_layout(column);
  EXPECT_EQ(group_display->GetParent(), frame);
  EXPECT_EQ(lay_out().output_text_clear_left, 0) << "nothing docked outside layout 0";
  EXPECT_EQ(group_display->GetRect().GetX(), 2);
  // The parts are released before their windows are destroyed, and the ticks process the events
  // that follow.
  for (auto& part : parts) part->release();
  status_bar->Destroy();
  status_display->Destroy();
  group_display->Destroy();
  tick(3);
}

}  // namespace

// gtest strips its own flags here; the wx application is created later, in SetUpTestSuite.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
