// When the client asks for the player's attention while its window is in the background: which
// lines become a desktop notification (a channel message, a line naming the logged-in character,
// a line a trigger marked with notify) under which title, and the limit of one notification per
// five seconds from each source (each channel, the name, the triggers). No window code: the part
// shows what it returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The three kinds, each switched by a character setting.
struct notification_switches {
  bool channels = true;
  bool mentions = true;
  bool triggers = false;
};

struct desktop_notification {
  std::string title;
  std::string body;
};

class notification_policy {
 public:
  static constexpr int64_t interval_ms = 5000;
  static constexpr const char* default_title = "Brindlemark";
  // The body is cut here: a notification is a glance, not the scrollback.
  static constexpr size_t body_limit = 300;

  notification_switches switches;

  // The logged-in character, whose name in a line is a mention; empty: nobody (logged out).
  void set_character(std::string_view name);
  // Each returns what to show, or nothing while the window has the focus, the kind is off, or
  // its source showed one less than five seconds ago.
  std::optional<desktop_notification> channel_message(std::string_view channel, std::string_view tilde_text,
                                                      bool focused, int64_t now_ms);
  std::optional<desktop_notification> server_line(std::string_view line, bool trigger_notify, bool focused,
                                                  int64_t now_ms);

  // Whether the line names the character as a word of its own (ASCII case ignored).
  bool names_character(std::string_view line) const;

 private:
  bool admit(const std::string& source, int64_t now_ms);

  std::string character_;  // lower case
  std::map<std::string, int64_t> last_shown_;  // source -> when it last showed one
};
