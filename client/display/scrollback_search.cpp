// Searching the scrollback and the split view's row geometry. The stored text is one stream of
// bytes in the arena's blocks (every block but the last is full), so a match is a position in
// that stream: it survives re-wrapping, and a wrapped line is searched as the one line it was.
#include <algorithm>
#include <cstring>

#include "client/display/textctrl_model.h"
#include "core/log.h"

namespace {

struct fold_table {
  unsigned char lower[256];
  fold_table() {
    for (int c = 0; c < 256; ++c) lower[c] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
  }
};
const fold_table fold;

}  // namespace

void krel_textctrl_model::set_split_rows(int rows) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  rows = std::max(rows, 0);
  if (rows == split_rows_) return;
  split_rows_ = rows;
  full_repaint_ = true;
  repaint();
}

int krel_textctrl_model::live_rows() const {
  if (!held_ || top_anchored || split_rows_ <= 0) return 0;
  // The held text keeps at least half the window and the divider its row.
  int rows = std::min(split_rows_, (visible_line_count() - 1) / 2);
  return std::max(rows, 0);
}

int krel_textctrl_model::line_at_row(int row) const {
  if (top_anchored) return std::max(view_line_, 0) + row;
  int live = live_rows();
  if (live > 0 && row < live) return current_line_ - row;
  return view_line_ - row;
}

uint64_t krel_textctrl_model::stream_position(uint32_t run_index, uint32_t offset) const {
  if (run_index >= runs_.size()) return stream_size();
  const run& r = runs_[run_index];
  return uint64_t(r.block) * krel_text_arena::block_bytes + r.offset() + offset;
}

uint64_t krel_textctrl_model::stream_size() const {
  size_t blocks = arena_.block_count();
  if (!blocks) return 0;
  return uint64_t(blocks - 1) * krel_text_arena::block_bytes + arena_.block_used(blocks - 1);
}

int krel_textctrl_model::line_of_position(uint64_t position) const {
  // The last display line that starts at or before the position.
  size_t low = 0, high = lines_.size();
  while (high - low > 1) {
    size_t middle = low + (high - low) / 2;
    if (stream_position(lines_[middle].run, lines_[middle].offset) <= position) low = middle;
    else high = middle;
  }
  return int(low);
}

// Finds the matches that start at or after `from` (less the length of a match that the end of
// the text cut short before) in the text stored so far.
void krel_textctrl_model::search_from(uint64_t from) {
  const uint64_t total = stream_size();
  const size_t n = needle_.size();
  if (!n) return;
  uint64_t start = from >= n - 1 ? from - (n - 1) : 0;
  if (!matches_.empty()) start = std::max(start, matches_.back() + n);
  searched_to_ = total;
  if (total < n || start > total - n) return;
  const unsigned char* needle = (const unsigned char*)needle_.data();
  const char first_lower = char(needle[0]);
  const char first_upper = (needle[0] >= 'a' && needle[0] <= 'z') ? char(needle[0] - 32) : first_lower;
  const uint64_t block_bytes = krel_text_arena::block_bytes;
  for (size_t b = size_t(start / block_bytes); b < arena_.block_count(); ++b) {
    const char* data = arena_.block(b);
    const uint64_t base = uint64_t(b) * block_bytes;
    const char* end = data + arena_.block_used(b);
    const char* p = data + (start > base ? start - base : 0);
    // The next place of each case of the first letter; memchr runs over the block at memory speed.
    const char* at_lower = nullptr;
    const char* at_upper = nullptr;
    bool lower_done = false, upper_done = first_upper == first_lower;
    while (p < end) {
      if (!lower_done && (!at_lower || at_lower < p)) {
        at_lower = static_cast<const char*>(std::memchr(p, first_lower, size_t(end - p)));
        lower_done = !at_lower;
      }
      if (!upper_done && (!at_upper || at_upper < p)) {
        at_upper = static_cast<const char*>(std::memchr(p, first_upper, size_t(end - p)));
        upper_done = !at_upper;
      }
      const char* hit = nullptr;
      if (!lower_done) hit = at_lower;
      if (!upper_done && (!hit || at_upper < hit)) hit = at_upper;
      if (!hit) break;
      const uint64_t position = base + uint64_t(hit - data);
      if (position + n > total) return;
      size_t k = 1;
      if (hit + n <= end) {
        const unsigned char* t = (const unsigned char*)hit;
        while (k < n && fold.lower[t[k]] == needle[k]) ++k;
      } else {
        // The match would run on into the next block.
        for (; k < n; ++k) {
          uint64_t q = position + k;
          unsigned char c = (unsigned char)arena_.block(size_t(q / block_bytes))[q % block_bytes];
          if (fold.lower[c] != needle[k]) break;
        }
      }
      if (k == n) {
        matches_.push_back(position);
        const uint64_t next = position + n;
        if (next >= base + uint64_t(end - data)) {
          start = next;
          break;
        }
        p = data + (next - base);
      } else {
        p = hit + 1;
      }
    }
  }
}

size_t krel_textctrl_model::find(const std::string& needle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // A match never spans a line end: the search text stops at the first one.
  std::string folded = needle.substr(0, needle.find_first_of("\r\n"));
  for (char& c : folded) c = char(fold.lower[(unsigned char)c]);
  needle_ = folded;
  matches_.clear();
  current_match_ = -1;
  searched_to_ = 0;
  search_from(0);
  if (!matches_.empty()) current_match_ = int(matches_.size()) - 1;
  full_repaint_ = true;
  show_current_match();
  log_search("find");
  return matches_.size();
}

void krel_textctrl_model::find_older() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (matches_.empty()) return;
  current_match_ = current_match_ <= 0 ? int(matches_.size()) - 1 : current_match_ - 1;
  full_repaint_ = true;
  show_current_match();
  log_search("find_older");
}

void krel_textctrl_model::find_newer() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (matches_.empty()) return;
  current_match_ = (current_match_ + 1) % int(matches_.size());
  full_repaint_ = true;
  show_current_match();
  log_search("find_newer");
}

void krel_textctrl_model::end_search() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  needle_.clear();
  matches_.clear();
  current_match_ = -1;
  searched_to_ = 0;
  full_repaint_ = true;
  follow_view();
  repaint();
  log_search("end_search");
}

std::optional<krel_textctrl_model::match_place> krel_textctrl_model::match_position(size_t match) const {
  if (match >= matches_.size()) return std::nullopt;
  auto place = [&](uint64_t position, int& line, int& offset) {
    line = line_of_position(position);
    offset = int(position - stream_position(lines_[line].run, lines_[line].offset));
  };
  match_place where{};
  place(matches_[match], where.start_line, where.start_offset);
  place(matches_[match] + needle_.size() - 1, where.end_line, where.end_offset);
  return where;
}

// Brings the current match into view: left alone when it is already on screen (in the held
// text or the live pane), the whole window follows when it is among the newest rows, otherwise
// the view is held with the match in the middle of the held rows.
void krel_textctrl_model::show_current_match() {
  if (current_match_ < 0) {
    repaint();
    return;
  }
  const int line = line_of_position(matches_[size_t(current_match_)]);
  const int rows = visible_line_count();
  if (top_anchored) {
    if (line < view_line_ || line >= view_line_ + rows) {
      hold_view();
      view_line_ = std::max(line - rows / 2, 0);
    }
  } else {
    int live = live_rows();
    int first = live > 0 ? live + 1 : 0;
    bool visible = following_ ? line > current_line_ - rows
                              : (line <= view_line_ - first && line > view_line_ - rows) ||
                                    (live > 0 && line > current_line_ - live);
    if (!visible) {
      if (line > current_line_ - rows) {
        follow_view();
      } else {
        hold_view();
        live = live_rows();
        first = live > 0 ? live + 1 : 0;
        view_line_ = std::min(line + first + (rows - first) / 2, current_line_);
      }
    }
  }
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::log_search(const char* operation) const {
  if (debug_level <= 2) return;
  int line = -1;
  if (current_match_ >= 0) line = line_of_position(matches_[size_t(current_match_)]);
  log_printf("krel_textctrl_model::%s() - '%s': %zu matches, current %d at line %d, view %d of %d, %s\n", operation,
             needle_.c_str(), matches_.size(), current_match_, line, view_line_, current_line_,
             following_ ? "following" : "held");
}
