// What the telnet and tag parser emits, in stream order. The connection side implements it by
// handing text to the current output display, tagged items to the dispatch, the echo switches to
// the command line and the bell to the toolkit; tests record the calls.
#pragma once

class telnet_parser_sink {
 public:
  virtual ~telnet_parser_sink() = default;

  // Around every parse call: displays only mark themselves dirty in between and repaint once at
  // the end.
  virtual void begin_text_batch() = 0;
  virtual void end_text_batch() = 0;
  // A run of plain text (at most telnet_protocol_parser::text_run_limit bytes, not terminated).
  virtual void text_run(const char* bytes, int length) = 0;
  // A tagged item at its place in the stream; data is terminated and holds length bytes.
  virtual void tagged_item(const char* name, const char* data, int length) = 0;
  // IAC DONT ECHO: the server will not echo, so the command line hides what is typed.
  virtual void hide_input() = 0;
  // IAC DO ECHO: typing is shown again.
  virtual void show_input() = 0;
  virtual void ring_bell() = 0;
  // Every telnet command the parser consumed: a negotiation with its option byte, or a bare
  // command with option -1. Nothing is ever answered; this only lets a listener see them.
  virtual void telnet_command(int /*command*/, int /*option*/) {}
};
