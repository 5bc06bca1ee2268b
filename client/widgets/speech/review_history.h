// review_history: the last lines the player could hear or see, with a cursor the review keys
// move without touching the scrollback. The cursor keeps its line while new ones arrive; until
// the first step back it stands after the newest.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class review_history {
 public:
  explicit review_history(size_t capacity) : capacity_(capacity) {}

  void add(std::string line);
  // Each moves the cursor and returns its line; at either end it stays on the last line it can
  // reach. Empty while there are no lines.
  const std::string& previous();
  const std::string& next();
  const std::string& newest();

 private:
  const std::string& at_cursor() const;

  size_t capacity_;
  std::deque<std::string> lines_;
  std::uint64_t first_ = 0;   // the number of the oldest line kept
  std::int64_t cursor_ = -1;  // a line number, or -1: after the newest
};
