// session_log_output: the main output as the rest of the client sees it, with every shown text
// also given to the session log while one is open. Installed in front of the main output window;
// everything but the text goes straight through.
#pragma once

#include "client/connection/session_log.h"
#include "client/display/output_display.h"

class session_log_output : public output_display {
 public:
  session_log_output(output_display* inner, session_log& log) : inner_(inner), log_(log) {}
  void set_inner(output_display* inner) { inner_ = inner; }
  output_display* inner() const { return inner_; }

  void write_ansi_text(const char* bytes, int length) override {
    log_.write_shown(bytes, length);
    if (inner_) inner_->write_ansi_text(bytes, length);
  }
  void write_text(const char* text) override {
    if (text) log_.write_shown(text, static_cast<int>(std::strlen(text)));
    if (inner_) inner_->write_text(text);
  }
  void set_ansi_codes(int bright, int color) override { if (inner_) inner_->set_ansi_codes(bright, color); }
  void reset_colors() override { if (inner_) inner_->reset_colors(); }
  void refresh_display() override {
    log_.flush();
    if (inner_) inner_->refresh_display();
  }
  void follow_view() override { if (inner_) inner_->follow_view(); }
  void scroll_to_end() override { if (inner_) inner_->scroll_to_end(); }
  int top_line() override { return inner_ ? inner_->top_line() : 0; }
  void set_top_line(int line) override { if (inner_) inner_->set_top_line(line); }
  void suspend_updates() override { if (inner_) inner_->suspend_updates(); }
  void resume_updates() override { if (inner_) inner_->resume_updates(); }
  void clear_all() override { if (inner_) inner_->clear_all(); }
  void debug_fill() override { if (inner_) inner_->debug_fill(); }
  void set_linewrap(int enabled) override { if (inner_) inner_->set_linewrap(enabled); }
  void parse_colorflash(const char* arguments) override { if (inner_) inner_->parse_colorflash(arguments); }
  void flash_border() override { if (inner_) inner_->flash_border(); }
  bool is_dirty() override { return inner_ && inner_->is_dirty(); }
  void clear_dirty() override { if (inner_) inner_->clear_dirty(); }

 private:
  output_display* inner_;
  session_log& log_;
};
