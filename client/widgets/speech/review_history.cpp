/*
 * Keeps the lines in a bounded deque whose oldest line carries the number first_, so the cursor
 * holds a line number that stays put while old lines fall off the front.
 */
#include "client/widgets/speech/review_history.h"

#include <algorithm>

namespace {
const std::string nothing;
}

void review_history::add(std::string line) {
  lines_.push_back(std::move(line));
  if (lines_.size() > capacity_) {
    lines_.pop_front();
    ++first_;
  }
}

const std::string& review_history::at_cursor() const {
  if (lines_.empty() || cursor_ < 0) return nothing;
  return lines_[static_cast<size_t>(cursor_) - first_];
}

const std::string& review_history::previous() {
  if (lines_.empty()) return nothing;
  const auto oldest = static_cast<std::int64_t>(first_);
  const auto last = oldest + static_cast<std::int64_t>(lines_.size()) - 1;
  // The first step back from after the newest lands on the newest line, and later steps stop at
  // the oldest kept.
  cursor_ = cursor_ < 0 ? last : std::max(oldest, cursor_ - 1);
  return at_cursor();
}

const std::string& review_history::next() {
  if (lines_.empty()) return nothing;
  const auto oldest = static_cast<std::int64_t>(first_);
  const auto last = oldest + static_cast<std::int64_t>(lines_.size()) - 1;
  cursor_ = cursor_ < 0 ? last : std::clamp(cursor_ + 1, oldest, last);
  return at_cursor();
}

const std::string& review_history::newest() {
  if (lines_.empty()) return nothing;
  cursor_ = static_cast<std::int64_t>(first_ + lines_.size()) - 1;
  return at_cursor();
}
