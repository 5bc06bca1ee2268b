// The colour interpreter of a display: ANSI escape sequences in game text and tilde codes in
// channel text become colour states, mapped through the display's palette onto the scrollback
// model, whose runs keep the colour state with the text (saved logs); text written while updates
// are suspended waits in a render list until they resume.
// The parser state survives between calls, so a sequence may be split across received blocks.
#pragma once

#include <functional>

#include "client/display/palettes.h"
#include "client/display/render_list.h"
#include "client/display/textctrl_model.h"
#include "core/string_buffer.h"

class krel_ansi_interpreter {
 public:
  static constexpr int run_buffer_size = 1024;
  // How much text a display keeps by default: about two million 80-character lines. Past its
  // limit a display gives back its oldest half (in whole text blocks of the scrollback), so a
  // server can never make it grow without end.
  static constexpr size_t default_history_limit = size_t(160) << 20;

  explicit krel_ansi_interpreter(krel_textctrl_model& control);

  int xdisplay_ansi_text(const char* bytes, int length);
  int xdisplay_tilde_text(const char* bytes, int length);
  void write_text(const char* text);
  void write_text(const char* text, size_t length);
  void process_ansi_m_code(int value);
  void set_ansi_codes(int a, int b);
  void reset_colors();
  void suspend_updates();
  void resume_updates();
  void clear_all();
  void debug_fill();
  bool has_partial_line() const { return open_line_ || !line_buffer_.empty(); }
  void flush_partial_line();
  // Records the run being collected while suspended, so the record is complete (log export, tests).
  void commit_pending_text() {
    if (!temp_space_.empty()) render_flush();
  }
  // Everything the display has recorded, in order: the scrollback's text (unless a clear while
  // suspended has done with it), then what was written while suspended and is not shown yet.
  // fn(text, length, colour, attribute_flags, color_code).
  template <typename Fn>
  void for_each_recorded(Fn fn) const {
    if (!suspended_ || has_saved_position_) control_.for_each_run(fn);
    held_.for_each(fn);
  }
  size_t recorded_text_bytes() const {
    return (!suspended_ || has_saved_position_ ? control_.stored_text_bytes() : 0) + held_.text_bytes();
  }
  // The palette colour codes are looked up in from now on (text already written keeps its
  // colours); palette_for_mode(0) until set. palette outlives the interpreter.
  void set_palette(const ansi_palette& palette) { palette_ = &palette; }
  // Bytes of text kept before the oldest half goes; 0 keeps everything.
  void set_history_limit(size_t bytes) { history_limit_ = bytes; }
  size_t history_limit() const { return history_limit_; }

  // Called for every complete line written (without its newline). Left empty, the lines are not
  // collected at all; only whether a line is open is kept.
  std::function<void(const char* line)> process_line;

  bool dirty = false;
  bool suspended() const { return suspended_; }
  int attribute_flags() const { return attribute_flags_; }
  int color_code() const { return color_code_; }
  krel_textctrl_model& control() { return control_; }

 private:
  struct colour_state {
    int flags = 0;
    int code = 0;
    krel_rgb rgb;
  };

  void write_run(char* run, int* used);
  void process_nonbracket_ansi_code(unsigned char c);
  void process_color_state_change();
  void apply_flags_and_code(int flags, int code);
  void render_flush();
  void drop_oldest_history();
  void apply_colour_state(const colour_state& state);
  void append_recorded(const krel_render_list& list);
  void call_process_line(const char* line);

  krel_textctrl_model& control_;
  krel_render_list held_;  // written while suspended, shown at resume
  krel_string_buffer temp_space_;
  krel_string_buffer line_buffer_;
  bool open_line_ = false;  // an unterminated line while no process_line hook is set
  // While the hook runs: text it writes back into this display is shown, not handed to it again.
  bool in_process_line_ = false;
  colour_state committed_;
  colour_state pending_;
  int attribute_flags_ = 0;
  int color_code_ = 0;
  const ansi_palette* palette_ = &palette_for_mode(0);
  int last_flags_ = -1;
  int last_code_ = -1;
  // Parser: mode 1 text, 2 after ESC; sub-state 0 just after ESC, 1 after "ESC [".
  int mode_ = 1;
  int sub_state_ = 0;
  int accumulator_ = 0;
  bool tilde_pending_ = false;
  bool suspended_ = false;
  bool has_saved_position_ = false;  // resume keeps what the window showed before
  size_t history_limit_ = default_history_limit;
};

