// server_line_filter: the main output as the server's text reaches it, cut into whole lines so
// the player's scripts see each line once, colour codes removed, before it is shown or logged. A
// line can be hidden (not shown, not in the session log) or have parts of it recoloured. It sits
// in front of the session log; text the client writes itself (echoes, its own blocks, channel
// copies) passes straight through, and so does everything while the hook wants no lines.
//
// A prompt (the unterminated last line of a read pass) is judged at the end of the pass and shown
// at once; when later text completes that line, the hook judges the whole line again and only the
// part not yet shown can still be hidden or coloured.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/display/output_display.h"

struct server_line_colour {
  size_t start = 0;  // byte range in the plain line
  size_t end = 0;
  std::string colour;  // a colour name or "#rrggbb"
};

struct server_line_verdict {
  bool gag = false;
  std::vector<server_line_colour> colours;
};

class server_line_hook {
 public:
  virtual ~server_line_hook() = default;
  // False while nothing would look at the lines: the text then passes without being cut.
  virtual bool wants_lines() = 0;
  virtual void server_line(std::string_view plain, bool prompt, server_line_verdict& verdict) = 0;
};

// Where the server's read passes begin and end, as the parser's sink learns it.
class server_text_passes {
 public:
  virtual ~server_text_passes() = default;
  virtual void begin_server_text() = 0;
  virtual void end_server_text() = 0;
};

class server_line_filter : public output_display, public server_text_passes {
 public:
  // A line that grows past this without a line end is judged as it stands and passed on.
  static constexpr size_t line_limit = 64 * 1024;
  // The judged text goes on in writes of at most this many bytes, the size of the parser's own
  // runs, so a flood in one read pass is neither held whole nor handed on in one piece.
  static constexpr size_t write_limit = 10000;

  explicit server_line_filter(output_display& inner) : inner_(inner) {}

  // Null: every text passes straight through again.
  void set_hook(server_line_hook* hook);
  // Around one read pass of the server's text: text written in between is the server's.
  void begin_server_text() override;
  void end_server_text() override;

  void write_ansi_text(const char* bytes, int length) override;
  void write_text(const char* text) override;
  void set_ansi_codes(int bright, int color) override;
  void reset_colors() override;
  void refresh_display() override;
  void follow_view() override;
  void scroll_to_end() override;
  int top_line() override { return inner_.top_line(); }
  void set_top_line(int line) override;
  void suspend_updates() override;
  void resume_updates() override;
  void clear_all() override;
  void debug_fill() override;
  void set_linewrap(int enabled) override;
  void parse_colorflash(const char* arguments) override;
  void flash_border() override;
  bool is_dirty() override { return !out_.empty() || inner_.is_dirty(); }
  void clear_dirty() override { inner_.clear_dirty(); }

  // The colour sequences that show a colour name or "#rrggbb" in the display's eight colours;
  // empty for a colour it does not know.
  static std::string colour_sequence(std::string_view colour);

 private:
  // The colour state the display is in, as far as the server's sequences set it.
  struct colour_state {
    int attribute = 0;  // the last attribute code (1 bright, 2 dim, 5, 7), 0 for none
    int colour = 0;     // 0x31 .. 0x37, 0 for the default
  };

  // Anything but server text: the line so far goes on first, so the order on screen stays the
  // stream's; while the hook runs, the call waits until the line it judges has been written.
  void pass(std::function<void(output_display&)> call);
  void split(const char* bytes, size_t length);
  void judge_line(bool prompt);
  void show_line(const server_line_verdict& verdict, size_t prefix);
  void pass_pending();
  void flush_out();
  void run_deferred();
  void track_colours(std::string_view raw);
  static void append_plain(std::string_view raw, std::string& out, std::vector<size_t>* raw_at);
  static std::string restore_sequence(const colour_state& state);

  output_display& inner_;
  server_line_hook* hook_ = nullptr;
  bool server_text_ = false;
  bool in_hook_ = false;
  std::string pending_;        // raw bytes of the line being collected, not yet passed on
  std::string open_plain_;     // plain text of the part of this line already judged or passed on
  bool line_open_ = false;     // part of this line has been passed on (or hidden as a prompt)
  bool open_shown_ = false;    // and that part is on screen
  std::string out_;            // judged text waiting to be written in one call
  std::string plain_;          // scratch: the plain text of the line being judged
  std::vector<size_t> raw_at_;  // scratch: where each plain byte of a coloured line is in pending_
  colour_state state_;         // at the start of pending_
  std::vector<std::function<void(output_display&)>> deferred_;
};
