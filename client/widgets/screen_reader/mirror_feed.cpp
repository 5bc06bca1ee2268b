#include "client/widgets/screen_reader/mirror_feed.h"

#include <string>

#include "client/dispatch/tilde_text.h"
#include "client/events/events.h"

void mirror_feed::attach(event_hub& events) {
  tokens_.push_back(events.subscribe<server_line_event>([this](const server_line_event& e) {
    if (e.hidden) return;
    apply(text_.add_server_line(std::string_view(e.text, static_cast<size_t>(e.length))));
  }));
  tokens_.push_back(events.subscribe<server_prompt_event>([this](const server_prompt_event& e) {
    if (e.hidden) return;
    apply(text_.show_prompt(std::string_view(e.text, static_cast<size_t>(e.length))));
  }));
  // The echo as the main output shows it; the echo is never made for a hidden line, and the
  // mirror does not take one while the input is hidden either.
  tokens_.push_back(events.subscribe<command_echo_event>([this](const command_echo_event& e) {
    if (input_hidden_) return;
    apply(text_.add_own_line(std::string(">") + e.text + "<"));
  }));
  tokens_.push_back(events.subscribe<client_notice_event>(
      [this](const client_notice_event& e) { apply(text_.add_own_line(e.text)); }));
  tokens_.push_back(events.subscribe<channel_message_event>([this](const channel_message_event& e) {
    if (!channel_copies_shown_()) return;
    apply(text_.add_own_line(without_tilde_codes(e.text)));
  }));
  tokens_.push_back(events.subscribe<input_hidden_event>([this](const input_hidden_event& e) {
    input_hidden_ = e.hidden != 0;
  }));
}
