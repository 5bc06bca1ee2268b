// output_display: a scrollback that takes game text, as the rest of the client sees it. The main
// output window, a popup window's display and a channel tab are all one of these; the dispatch
// writes parsed game text to whichever is the output target, the command entry writes its blocks
// to the main output window. Engine interface: tests implement it with recorders.
#pragma once

#include <cstring>

class output_display {
 public:
  virtual ~output_display() = default;

  // Text through the colour interpreter (ANSI escape sequences change the colour).
  virtual void write_ansi_text(const char* bytes, int length) = 0;
  void write_ansi(const char* text) { write_ansi_text(text, static_cast<int>(std::strlen(text))); }
  // Text shown as it is, in the current colour.
  virtual void write_text(const char* text) = 0;
  // The current colour: bright 0/1 and an ANSI colour code (0x30 .. 0x37).
  virtual void set_ansi_codes(int bright, int color) = 0;
  virtual void reset_colors() = 0;
  virtual void refresh_display() = 0;
  // Show the newest line and follow new text again.
  virtual void follow_view() = 0;
  // Show the newest line without changing whether new text is followed.
  virtual void scroll_to_end() = 0;
  virtual int top_line() = 0;
  virtual void set_top_line(int line) = 0;
  virtual void suspend_updates() = 0;
  virtual void resume_updates() = 0;
  virtual void clear_all() = 0;
  virtual void debug_fill() = 0;
  virtual void set_linewrap(int enabled) = 0;
  virtual void parse_colorflash(const char* arguments) = 0;
  virtual void flash_border() = 0;
  // Set by every write of game text; the batch end repaints a dirty display once.
  virtual bool is_dirty() = 0;
  virtual void clear_dirty() = 0;
};

// A message of the client's own as a block of its own, set apart by a blank line, in the default
// colours, with the view following it.
inline void write_message_block(output_display& out, const char* text) {
  out.follow_view();
  out.reset_colors();
  out.write_text("\n");
  out.write_text("\n");
  out.write_text(text);
  out.write_text("\n");
  out.refresh_display();
}
