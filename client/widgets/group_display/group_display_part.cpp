/*
 * Owns the group display as a main window part. create registers the two config keys, builds the
 * window under the frame, wires its height changes to a layout request, and adds the menu items
 * and the Control Shift 2 key. attach feeds group events straight to the window. Each layout pass
 * calls arrange_for_layout (choose the parent), describe_for_layout (add a request) and
 * apply_layout (place it), in that order. Setting changes hide the window and update the menus,
 * and after_main_loop repaints anything left dirty. release drops the key and menu registrations,
 * while the window stays with its parent window.
 */
#include "client/widgets/group_display/group_display_part.h"

#include <wx/frame.h>

#include <iterator>
#include <optional>
#include <string_view>

#include "client/config/character_config.h"
#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/display/textctrl_window.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/setting_switch.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widgets/group_display/group_display_layout.h"
#include "client/widgets/group_display/group_display_window.h"
#include "core/log.h"

namespace {

class group_display_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    // Stored first because the height, shortcut and menu callbacks added below all reach the
    // configuration and main window through services_.
    services_ = &services;
    // The keys are registered before the window is built and before the menu items that set them.
    for (auto& key : group_display_config_keys()) services.config().register_key(std::move(key));
    window_ = new krel_group_display(&services.frame(), services.config());
    window_->height_changed = [this] { services_->request_layout(); };
    add_menu_items(services.frame());
    // Control Shift 2: the display off, or on in the vertical style.
    if (shortcut_table* keys = services.shortcuts()) {
      switch_key_ = keys->add(shortcut_character('2', true, true, false), [this] {
        TConfig& config = services_->config();
        // Any nonzero style, 1 or 2, becomes 0 and 0 becomes 1, so from the horizontal style the
        // key turns the display off.
        config.set(group_style_element, config.get(group_style_element) ? 0 : 1);
      });
    }
  }
  // A height change asks the main window for a layout itself, so the dispatch needs no answer.
  void attach(event_hub& events) override {
    krel_group_display* w = window_;
    // The handlers capture the window pointer rather than the part.
    subscriptions.push_back(events.subscribe<group_event>([w](const group_event& e) { w->update_group(e.text); }));
    subscriptions.push_back(events.subscribe<group_cleared_event>([w](const group_cleared_event&) { w->clear_group(); }));
  }

  void arrange_for_layout(const layout_settings& settings) override {
    krel_main_ansi_display* main = services_->main_output_window();
    wxWindow* frame = &services_->frame();
    // The display docks into the main output only in the embedded layout and only when that window
    // exists; otherwise the frame is the parent and docked_ is false.
    wxWindow* parent = settings.layout == window_layout::embedded && main ? static_cast<wxWindow*>(main) : frame;
    docked_ = parent != frame;
    // Reparenting and the placement change happen only when the parent really changes, so repeated
    // passes with the same layout do nothing here.
    if (window_->GetParent() == parent) return;
    window_->Reparent(parent);
    window_->set_placement(docked_ ? group_placement::docked : group_placement::own_area);
  }

  void describe_for_layout(layout_parts& parts) override {
    // The returned index is kept so apply_layout can look up this request's rectangle in the
    // result of the same pass.
    request_ = parts.add(group_display_layout(docked_, services_->config().get(group_style_element),
                                              window_->has_members(), window_->required_height()));
  }
  // Docked in the scrollback (layout 0) it shows whenever the layout pass places it; in its own
  // area only with members.
  void apply_layout(const layout_result& result) override {
    const layout_rect r = result.of(request_);
    if (docked_) {
      // The size is applied only when the pass shows the display; a hidden docked display keeps
      // its old size.
      if (r.shown) window_->SetSize(r.x, r.y, r.width, r.height);
      window_->Show(r.shown);
      window_->Refresh(false);
      return;
    }
    if (!r.shown) {
      window_->Hide();
      return;
    }
    if (debug_level > 2) {
      log_printf("group_display_part::apply_layout(), at (%d, %d) %d x %d.\n", r.x, r.y, r.width, r.height);
    }
    // In its own area the rectangle goes through set_rect, and it is shown only while the group
    // has members, even when the pass gives it room.
    window_->set_rect(r.x, r.y, r.width, r.height);
    window_->Show(window_->has_members());
    window_->Refresh(false);
  }

  void registered_key_changed(std::string_view element, const character_config& config) override {
    // Only the two group keys concern this part; every other key change is ignored.
    if (element == group_style_element || element == group_inverted_bars_element) apply_all_settings(config);
  }
  void apply_all_settings(const character_config& config) override {
    // Style 0 hides the window at once, but a nonzero style does not show it here; that waits for
    // the next group update or layout pass.
    if (config.get_extra(group_style_element) == 0) window_->Hide();
    window_->mark_dirty();
    update_menu_items(config);
  }

  void after_main_loop() override { window_->refresh_if_dirty(); }

  void release() override {
    switch_key_.reset();
    // Each registration is reset, so no menu item or key callback can run after the part is
    // released.
    inverted_switch_.reset();
    for (auto& item : style_items_) item.reset();
    submenu_.reset();
  }

 private:
  // The styles in menu order, with their values of group_status_display (an unknown value: Off).
  static constexpr struct {
    const char* label;
    int value;
  } styles[] = {{"Off", 0}, {"Vertical", 1}, {"Horizontal", 2}};
  static constexpr size_t style_count = std::size(styles);

  // Preferences: the Group Display submenu after Layout, its three styles and Bar Invert.
  void add_menu_items(wxFrame& frame) {
    // The submenu goes under Preferences, placed after the Layout entry.
    submenu_.emplace(frame, "Preferences", "Group Display", "Layout");
    for (size_t i = 0; i < style_count; ++i) {
      // Each radio item captures its own style value and writes it to the configuration when
      // chosen.
      style_items_[i].emplace(
          frame, "Preferences/Group Display", styles[i].label,
          [this, value = styles[i].value] { services_->config().set(group_style_element, value); }, wxString(),
          part_menu_kind::radio);
    }
    inverted_switch_.emplace(*services_, setting_switch_item{"Bar Invert", "", group_inverted_bars_element},
                             "Preferences/Group Display");
  }
  void update_menu_items(const character_config& config) {
    const int style = config.get_extra(group_style_element);
    // chosen starts at Off, so a style value that no item has, for example 5, checks Off.
    size_t chosen = 0;
    for (size_t i = 0; i < style_count; ++i) {
      if (styles[i].value == style) chosen = i;
    }
    if (style_items_[chosen]) style_items_[chosen]->check(true);
    if (inverted_switch_) inverted_switch_->mark(config);
  }

  main_window_services* services_ = nullptr;
  krel_group_display* window_ = nullptr;  // owned by its parent window
  bool docked_ = false;  // in the scrollback
  // -1 until the first describe_for_layout call.
  int request_ = -1;     // the index of the display's request in the last layout pass
  std::optional<part_submenu> submenu_;
  std::optional<part_menu_item> style_items_[style_count];
  std::optional<setting_switch> inverted_switch_;
  shortcut_table::registration switch_key_;
};

}  // namespace

std::unique_ptr<main_window_part> make_group_display_part() { return std::make_unique<group_display_part>(); }
