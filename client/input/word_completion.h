// Tab completion of the command line without its widget. word_completion remembers the words of
// the last lines of server text and of the typed commands; completion_cycle is what Tab and Shift
// Tab do to the word before the cursor while the player cycles through what it matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "client/input/edit_line.h"

class word_completion {
 public:
  static constexpr size_t server_line_window = 500;
  static constexpr size_t typed_line_window = 100;
  static constexpr size_t minimum_letters = 3;
  // Longer runs (hashes, links, spam) are no words anyone types; and a line keeps at most this
  // many, so the memory stays bounded whatever the server sends.
  static constexpr size_t maximum_letters = 40;
  static constexpr size_t words_per_line = 64;

  void add_server_line(std::string_view line) { add(server_, server_line_window, line); }
  void add_typed_line(std::string_view line) { add(typed_, typed_line_window, line); }
  void clear();

  // Words (UTF-8) beginning with the prefix but longer, ASCII case ignored, most recent first
  // (within a line the later word first), each word once in its most recent spelling.
  std::vector<std::string> candidates(std::string_view prefix, size_t limit = 50) const;

 private:
  struct source_line {
    uint64_t order = 0;
    std::vector<std::string> words;
  };
  void add(std::deque<source_line>& lines, size_t window, std::string_view line);

  std::deque<source_line> server_;
  std::deque<source_line> typed_;
  uint64_t next_order_ = 0;
};

// Whether a character belongs to a word: ASCII letters and digits, and anything beyond ASCII
// (accented letters); punctuation and spaces end a word.
inline bool is_word_character(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

class completion_cycle {
 public:
  // Tab (direction 1) or Shift Tab (-1): the first press replaces the word before the cursor with
  // the most recent match (Shift Tab: the oldest), each further press with the next or previous
  // one, round the list. Nothing happens without a word before the cursor or without a match.
  void step(edit_line& line, const word_completion& words, int direction);
  // Any other key keeps the word on display.
  void accept() { active_ = false; }
  bool active() const { return active_; }

 private:
  bool start(const edit_line& line, const word_completion& words);
  void show(edit_line& line);

  bool active_ = false;
  std::wstring before_;  // the text before the word and after the cursor, as they were
  std::wstring after_;
  std::vector<std::wstring> candidates_;
  int index_ = -1;
  std::wstring shown_text_;  // what the line held after the last step, to notice other edits
  long shown_cursor_ = 0;
};
