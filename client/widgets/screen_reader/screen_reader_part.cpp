#include "client/widgets/screen_reader/screen_reader_part.h"

#include <wx/frame.h>

#include <optional>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/input/shortcut_table.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/screen_reader/mirror_feed.h"
#include "client/widgets/screen_reader/mirror_window.h"
#include "client/widgets/screen_reader/screen_reader_settings.h"
#include "core/log.h"

namespace {

// Enough lines for a reader to find the last exchange without the mirror crowding the scrollback.
constexpr int shown_lines = 6;

class screen_reader_part : public main_window_part {
 public:
  void register_system_settings(krel_client_system_config& system) override { register_screen_reader_settings(system); }

  void create(main_window_services& services) override {
    services_ = &services;
    window_ = new mirror_window(&services.frame(), [this] { services_->transfer_focus_main(window_); });
    window_->Hide();
    window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
      if (e.GetEventObject() == window_) {
        feed_.reset();
        window_ = nullptr;
      }
      e.Skip();
    });
    menu_item_.emplace(services.frame(), "Preferences", "Screen &Reader Mode", [this] { on_menu(); });
  }

  void attach(event_hub& events) override {
    events_ = &events;
    show(services_->system_config().part_number(screen_reader_setting) != 0);
  }

  void describe_for_layout(layout_parts& parts) override {
    std::optional<layout_request> strip;
    if (on_ && window_) {
      strip = layout_request{.slot = layout_slot::above_command_line, .height = window_->height_for_lines(shown_lines)};
    }
    request_index_ = parts.add(strip);
  }

  void apply_layout(const layout_result& result) override {
    if (!window_) return;
    const layout_rect r = result.of(request_index_);
    if (!r.shown) {
      window_->Hide();
      return;
    }
    window_->SetSize(r.x, r.y, r.width, r.height);
    window_->Show();
  }

  void release() override {
    feed_.reset();
    f6_.reset();
    menu_item_.reset();
  }

 private:
  void on_menu() {
    if (debug_level > 2) log_printf("screen_reader_part - menu entry chosen.\n");
    services_->system_config().set_part_number(screen_reader_setting, on_ ? 0 : 1);
    show(!on_);
  }

  // The mirror starts empty each time it is switched on and is fed only while it is shown, so a
  // player without a screen reader pays nothing for it.
  void show(bool on) {
    if (menu_item_) menu_item_->check(on);
    if (on == on_ || !window_) return;
    on_ = on;
    // A hidden window keeps no keyboard: it goes back where the player types.
    if (!on && window_->HasFocus()) services_->transfer_focus_main(window_);
    feed_.reset();
    f6_.reset();
    window_->Clear();
    // F6 is the player's own function key (a macro) while the mode is off.
    if (shortcut_table* keys = on ? services_->shortcuts() : nullptr) {
      f6_ = keys->add(shortcut_function(6, false, false, false), [this] { enter(); });
    }
    if (on && events_) {
      main_window_services* services = services_;
      feed_.emplace([this](const mirror_edit& edit) { window_->apply(edit); },
                    [services] { return services->channel_messages_in_main_output(); });
      feed_->attach(*events_);
    }
    if (debug_level > 1) log_printf("screen_reader_part - screen reader mode %s.\n", on ? "on" : "off");
    services_->request_layout();
  }

  // F6 in the command line: the keyboard goes to the mirror, its caret on the newest line.
  void enter() {
    if (on_ && window_ && window_->IsShown()) window_->SetFocus();
  }

  main_window_services* services_ = nullptr;
  event_hub* events_ = nullptr;
  mirror_window* window_ = nullptr;  // owned by the frame
  bool on_ = false;
  int request_index_ = -1;
  std::optional<mirror_feed> feed_;
  std::optional<part_menu_item> menu_item_;  // at the end of Preferences
  shortcut_table::registration f6_;
};

}  // namespace

std::unique_ptr<main_window_part> make_screen_reader_part() { return std::make_unique<screen_reader_part>(); }
