// What the find bar does, without a toolkit: its search text goes to the scrollback's search as
// it is typed, Enter and Shift Enter move to the next match further back or towards the end,
// Escape closes the bar and the scrollback follows new text again. The status text says where
// the current match stands among all of them.
#pragma once

#include <string>

class krel_textctrl_model;

enum class find_bar_key { next_older, next_newer, close };

class find_bar_model {
 public:
  // The scrollback searched; null: the bar does nothing.
  void set_scrollback(krel_textctrl_model* scrollback) { scrollback_ = scrollback; }

  // Opening searches again for the text still in the bar (it shows again what it found).
  void open();
  void close();
  bool is_open() const { return open_; }

  void text_changed(const std::string& text);
  const std::string& text() const { return text_; }
  // Returns true when the bar closed.
  bool key(find_bar_key key);

  // "" with no search text, "No matches", or "3 of 12" counting from the newest match.
  std::string status() const;

 private:
  krel_textctrl_model* scrollback_ = nullptr;
  bool open_ = false;
  std::string text_;
};
