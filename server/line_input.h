// Splits what a client sends into command lines. Clients are untrusted: telnet commands are
// removed, control and non-ASCII bytes dropped, and an over-long line is discarded whole, so the
// buffer never holds more than one capped line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace world {

constexpr size_t max_input_line = 4000;

class line_input_sink {
 public:
  virtual ~line_input_sink() = default;
  virtual void line(std::string_view line) = 0;
  virtual void line_too_long() = 0;
};

class line_input {
 public:
  void feed(std::string_view bytes, line_input_sink& sink);

 private:
  enum class state { text, after_iac, option, subnegotiation, subnegotiation_iac };
  state state_ = state::text;
  std::string line_;
  bool overflow_ = false;
  bool last_was_cr_ = false;
};

}  // namespace world
