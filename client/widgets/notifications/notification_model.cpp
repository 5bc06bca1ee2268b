/*
 * Decides which channel messages and server lines become desktop notifications while the window is
 * unfocused. Each kind is gated by its switch, then admit limits each source to one notification
 * per interval_ms. The body is cut to body_limit bytes without splitting a UTF-8 sequence. The
 * character name, stored lowercased by set_character, must appear in a server line as a whole
 * word.
 */
#include "client/widgets/notifications/notification_model.h"

#include "client/dispatch/tilde_text.h"

namespace {

// Only ASCII letters change, so UTF-8 bytes pass through unchanged.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_name_character(char c) {
  auto u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as name characters, so a name directly followed by a non-ASCII letter
  // is no match.
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
}

// Server names are made of channel words the server chose; the map of sources stays small.
constexpr size_t source_limit = 64;

std::string cut_body(std::string_view text) {
  std::string body(text.substr(0, notification_policy::body_limit));
  // Not in the middle of a UTF-8 sequence.
  if (body.size() < text.size()) {
    while (!body.empty() && (static_cast<unsigned char>(body.back()) & 0xC0) == 0x80) body.pop_back();
    // A lead byte whose sequence was cut goes as well: "é" is C3 A9, and a cut after C3 drops the
    // C3.
    if (!body.empty() && static_cast<unsigned char>(body.back()) >= 0xC0) body.pop_back();
  }
  return body;
}

}  // namespace

void notification_policy::set_character(std::string_view name) {
  character_.assign(name);
  for (char& c : character_) c = lower_ascii(c);
}

bool notification_policy::names_character(std::string_view line) const {
  // An empty name never matches.
  if (character_.empty() || line.size() < character_.size()) return false;
  for (size_t at = 0; at + character_.size() <= line.size(); ++at) {
    // The match must be a whole word: "Ann" is found in "hi Ann!" but not in "Annie" or "Joann".
    if (at > 0 && is_name_character(line[at - 1])) continue;
    size_t end = at + character_.size();
    if (end < line.size() && is_name_character(line[end])) continue;
    size_t i = 0;
    while (i < character_.size() && lower_ascii(line[at + i]) == character_[i]) ++i;
    if (i == character_.size()) return true;
  }
  return false;
}

bool notification_policy::admit(const std::string& source, int64_t now_ms) {
  auto found = last_shown_.find(source);
  // A repeat within the interval is refused without updating the time, so the interval counts from
  // the last one shown.
  if (found != last_shown_.end() && now_ms - found->second < interval_ms) return false;
  // Only a new source can be refused for space: a full map first drops sources idle for an
  // interval, and refuses if it is still full.
  if (found == last_shown_.end() && last_shown_.size() >= source_limit) {
    // Sources quiet for longer than the interval limit nothing any more.
    std::erase_if(last_shown_, [now_ms](const auto& entry) { return now_ms - entry.second >= interval_ms; });
    if (last_shown_.size() >= source_limit) return false;
  }
  last_shown_[source] = now_ms;
  return true;
}

std::optional<desktop_notification> notification_policy::channel_message(std::string_view channel,
                                                                          std::string_view tilde_text, bool focused,
                                                                          int64_t now_ms) {
  if (focused || !switches.channels) return std::nullopt;
  // An empty channel name falls back to default_title; the "channel " prefix keeps channel sources
  // apart from "trigger" and "mention".
  std::string title = channel.empty() ? std::string(default_title) : std::string(channel);
  if (!admit("channel " + title, now_ms)) return std::nullopt;
  // Tilde codes are stripped before the body is cut.
  return desktop_notification{std::move(title), cut_body(without_tilde_codes(tilde_text))};
}

std::optional<desktop_notification> notification_policy::server_line(std::string_view line, bool trigger_notify,
                                                                     bool focused, int64_t now_ms) {
  if (focused) return std::nullopt;
  // A trigger the player wrote says more than a name in passing: it is the source when both hold.
  const char* source = nullptr;
  if (trigger_notify && switches.triggers) {
    source = "trigger";
  } else if (switches.mentions && names_character(line)) {
    source = "mention";
  }
  // All triggers share one source and all mentions another, so each kind is limited as a whole.
  if (!source || !admit(source, now_ms)) return std::nullopt;
  return desktop_notification{default_title, cut_body(line)};
}
