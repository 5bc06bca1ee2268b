/*
 * Wires notification_policy into the main window. create registers the three switch settings and
 * adds one Preferences check item per kind. attach sends channel messages, visible server lines,
 * logins and disconnections to the policy, and show turns each result into a desktop notification
 * plus an attention request on the frame. The kinds table ties each setting key, default, menu
 * label and policy switch together by index, so menu item i, setting i and switch i always belong
 * to the same kind.
 */
#include "client/widgets/notifications/notifications_part.h"

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/notifmsg.h>

#include <optional>

#include "client/config/tconfig.h"
#include "client/events/events.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/notifications/notification_model.h"
#include "core/clock.h"
#include "core/log.h"

namespace {

// One row per notification kind; field is a pointer to member, so one index reaches the same bool
// in any notification_switches.
struct kind {
  const char* element;
  int default_value;
  const char* label;
  bool notification_switches::*field;
};

constexpr kind kinds[] = {
    {"notify_channels", 1, "Notify on Channel &Messages", &notification_switches::channels},
    {"notify_mentions", 1, "Notify When &Named", &notification_switches::mentions},
    {"notify_triggers", 0, "Notify on Trigger L&ines", &notification_switches::triggers},
};
constexpr size_t kind_count = std::size(kinds);

class notifications_part : public main_window_part {
 public:
  void create(main_window_services& services) override {
    services_ = &services;
    config_ = &services.config();
    for (const auto& k : kinds) config_->register_key({k.element, k.default_value, 0, 1});
    // At the end of Preferences, in the order of kinds.
    for (size_t i = 0; i < kind_count; ++i) {
      menu_items_[i].emplace(services.frame(), "Preferences", kinds[i].label, [this, i] { on_menu(i); });
    }
  }

  void attach(event_hub& events) override {
    subscriptions.push_back(events.subscribe<channel_message_event>([this](const channel_message_event& e) {
      show(policy_.channel_message(e.channel, e.text, focused(), now_ms()));
    }));
    subscriptions.push_back(events.subscribe<server_line_event>([this](const server_line_event& e) {
      // Hidden lines are dropped before the policy sees them, so they never start a source's
      // five-second interval.
      if (e.hidden) return;
      // The event's text is a pointer and a length, so the view is built from both rather than
      // read up to a terminator.
      show(policy_.server_line(std::string_view(e.text, e.length), e.notify, focused(), now_ms()));
    }));
    subscriptions.push_back(
        events.subscribe<login_event>([this](const login_event& e) { policy_.set_character(e.name); }));
    subscriptions.push_back(
        events.subscribe<disconnected_event>([this](const disconnected_event&) { policy_.set_character(""); }));
  }

  // A character switch or the default preferences: the stored switches decide.
  void apply_all_settings(const character_config& config) override {
    for (size_t i = 0; i < kind_count; ++i) set_switch(i, config.get_extra(kinds[i].element) != 0);
  }

  void release() override {
    // Drops the kept notification and the menu items; create must run again before the items
    // exist.
    last_.reset();
    for (auto& item : menu_items_) item.reset();
  }

 private:
  // Whether the player is looking at the client: its frame is the active window.
  bool focused() { return services_->frame().IsActive(); }

  void show(std::optional<desktop_notification> note) {
    if (!note) return;
    if (debug_level > 1) {
      log_printf("notifications_part - notifying '%s': '%s'.\n", note->title.c_str(), note->body.c_str());
    }
    wxFrame& frame = services_->frame();
    // The last message is kept until the next one: the desktop may still update or close it.
    last_ = std::make_unique<wxNotificationMessage>(wxString::FromUTF8(note->title), wxString::FromUTF8(note->body),
                                                    &frame);
    bool shown = false;
    {
      // Without a notification service the toolkit would put up an error box for every message.
      wxLogNull quiet;
      shown = last_->Show(wxNotificationMessage::Timeout_Auto);
    }
    if (!shown && debug_level > 0) log_printf("notifications_part - the desktop did not take the notification.\n");
    // Attention is requested even when the desktop refused the notification, so the taskbar still
    // signals.
    frame.RequestUserAttention(wxUSER_ATTENTION_INFO);
  }

  void on_menu(size_t i) {
    // The new value is the opposite of the policy's current switch, which set_switch keeps in step
    // with the check mark.
    bool on = !(policy_.switches.*kinds[i].field);
    if (debug_level > 2) log_printf("notifications_part - %s %s.\n", kinds[i].element, on ? "on" : "off");
    // Stored first, so the setting survives even before the switch is applied.
    config_->set_extra(kinds[i].element, on ? 1 : 0);
    set_switch(i, on);
  }

  void set_switch(size_t i, bool on) {
    policy_.switches.*kinds[i].field = on;
    // The item is absent before create and after release; only the policy switch changes then.
    if (menu_items_[i]) menu_items_[i]->check(on);
  }

  main_window_services* services_ = nullptr;
  TConfig* config_ = nullptr;
  notification_policy policy_;
  std::unique_ptr<wxNotificationMessage> last_;
  std::optional<part_menu_item> menu_items_[kind_count];
};

}  // namespace

std::unique_ptr<main_window_part> make_notifications_part() { return std::make_unique<notifications_part>(); }
