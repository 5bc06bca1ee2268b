// The screen-reader mirror's text: the main output as plain lines, at most max_lines of them, the
// last one possibly a prompt the server may still complete. No toolkit here: every change comes
// back as a mirror_edit in character positions, which the window applies to its text control in
// place, so the control is never rebuilt and a reader's caret can stay where it is.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// Applied in this order: cut the tail, append, cut the head. Positions count characters (code
// points), as the text control counts them.
struct mirror_edit {
  long cut_tail_from = -1;  // remove from here to the end first; -1 removes nothing
  std::string append;       // valid UTF-8, line separators included
  long cut_head = 0;        // then remove this many characters from the start
  bool empty() const { return cut_tail_from < 0 && append.empty() && cut_head == 0; }
};

class mirror_text {
 public:
  static constexpr size_t max_lines = 2000;

  // A whole line of the server's text. It completes an open prompt when it begins with it (the
  // line replaces the prompt); when the prompt was already closed by a line of the client's own
  // (an echo), only what the server added to it is new.
  mirror_edit add_server_line(std::string_view line);
  // The server's unterminated last line as it stands so far: shown as the last line, replacing the
  // prompt shown before it.
  mirror_edit show_prompt(std::string_view prompt);
  // A line the client shows itself (the echo of a command, a channel copy): it ends an open prompt.
  mirror_edit add_own_line(std::string_view line);

  size_t line_count() const { return lines_.size(); }
  // Every line joined by "\n": what the control holds after all edits.
  std::string text() const;

  // The line as the control takes it: valid UTF-8 (a stray byte becomes U+FFFD), no control
  // characters but tab.
  static std::string clean(std::string_view raw);

 private:
  struct line {
    std::string text;
    long chars = 0;
  };
  mirror_edit append_line(std::string cleaned);
  mirror_edit replace_last(std::string cleaned);
  void trim(mirror_edit& edit);

  std::deque<line> lines_;
  long total_chars_ = 0;  // the control's length: the lines and the separators between them
  bool open_ = false;
  std::string open_prompt_;    // cleaned text of the open prompt
  std::string closed_prompt_;  // a prompt an own line ended, until the server's next line
};
