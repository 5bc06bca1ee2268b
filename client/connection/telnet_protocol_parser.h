// telnet_protocol_parser: strips telnet commands from the game text and, on the RPC connection,
// separates the in-band tagged items (";s" NAME ";" DATA ";e" NAME ";" and ";t" NAME ";") from
// it. One state object carries over between calls, so a tag or a telnet command may be split
// over any number of chunks. Every buffer the server fills is fixed in size: a name or data that
// would overrun it is dropped with a warning and the parser goes back to text.
#pragma once

#include "client/connection/telnet_parser_sink.h"

class telnet_protocol_parser {
 public:
  static constexpr int text_run_limit = 10000;
  static constexpr int max_name_chars = 64;  // a name reaching this length is rejected
  static constexpr int max_data_chars = 15000;  // data reaching this length is discarded

  enum parser_state {
    state_text = 1,
    state_after_iac = 10,
    state_negotiation = 11,
    state_after_semicolon = 20,
    state_start_tag = 21,
    state_end_tag = 22,
    state_tag_data = 23,
    state_dataless_tag = 30,
  };

  static constexpr unsigned char iac = 255;
  static constexpr unsigned char will = 251;
  static constexpr unsigned char wont = 252;
  static constexpr unsigned char do_ = 253;
  static constexpr unsigned char dont = 254;
  static constexpr unsigned char option_echo = 1;

  explicit telnet_protocol_parser(telnet_parser_sink& sink);

  void reset_parser();
  // RPC connection text: telnet commands and in-band tags.
  void process_tagged_rx_text(const char* bytes, int length);
  // TLS text connection: telnet commands only; ';' is ordinary text.
  void process_plain_rx_text(const char* bytes, int length);

  int state() const { return state_; }
  const char* start_tag() const { return start_tag_; }
  const char* end_tag() const { return end_tag_; }
  int count() const { return count_; }

 private:
  class text_collector;

  // States shared by both entry points; return true when the byte was consumed.
  bool telnet_byte(unsigned char c, text_collector& text);
  void after_semicolon(unsigned char c, text_collector& text, const char* chunk, int length);
  void start_tag_byte(unsigned char c);
  void end_tag_byte(unsigned char c);
  void tag_data_byte(unsigned char c);
  void dataless_tag_byte(unsigned char c);

  telnet_parser_sink& sink_;
  int state_ = state_text;
  unsigned char command_ = 0;
  int count_ = 0;
  char start_tag_[max_name_chars + 1] = {};
  char end_tag_[max_name_chars + 1] = {};
  char data_[max_data_chars + 1] = {};
};
