/*
 * Turns raw client bytes into command lines, one byte at a time through a telnet state machine
 * kept in members, so a command or line split across feed() calls still works. IAC commands are
 * skipped: WILL to DONT take one option byte, and SB skips everything up to IAC SE. Other bytes
 * build the line that a line end hands to the sink.
 */
#include "server/line_input.h"

namespace world {

namespace {
constexpr unsigned char iac = 255, sb = 250, se = 240, will = 251, dont = 254;
}

void line_input::feed(std::string_view bytes, line_input_sink& sink) {
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case state::after_iac:
        if (c == sb)
          state_ = state::subnegotiation;
        else if (c >= will && c <= dont)
          state_ = state::option;
        else
          state_ = state::text;  // IAC IAC, NOP, GA and the like: nothing to keep
        continue;
      case state::option:
        state_ = state::text;
        continue;
      case state::subnegotiation:
        if (c == iac) state_ = state::subnegotiation_iac;
        continue;
      case state::subnegotiation_iac:
        // Inside a subnegotiation, IAC followed by anything but SE (such as IAC IAC) stays in the
        // subnegotiation.
        state_ = c == se ? state::text : state::subnegotiation;
        continue;
      case state::text:
        break;
    }
    if (c == iac) {
      state_ = state::after_iac;
      continue;
    }
    // CR LF, LF and a lone CR each end one line.
    if (c == '\n' && last_was_cr_) {
      // The LF of a CR LF is swallowed, so the pair yields one line and not an extra empty one.
      last_was_cr_ = false;
      continue;
    }
    last_was_cr_ = c == '\r';
    if (c == '\n' || c == '\r') {
      if (overflow_)
        sink.line_too_long();
      else
        sink.line(line_);
      line_.clear();
      overflow_ = false;
      continue;
    }
    if (c == '\t') c = ' ';
    if (c < 32 || c > 126) continue;
    if (overflow_) continue;
    // With the 4000-byte cap, the 4001st printable byte clears the buffer and drops the rest until
    // the line end, which then reports line_too_long once.
    if (line_.size() >= max_input_line) {
      overflow_ = true;
      line_.clear();
      continue;
    }
    line_ += static_cast<char>(c);
  }
}

}  // namespace world
