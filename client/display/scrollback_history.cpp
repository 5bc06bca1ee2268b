// Giving back the oldest text of a long scrollback in place (the history limit).
#include <algorithm>

#include "client/display/textctrl_model.h"

size_t krel_textctrl_model::drop_oldest_text(size_t keep) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const uint64_t block_bytes = krel_text_arena::block_bytes;
  const uint64_t total = stream_size();
  if (total <= keep || arena_.block_count() < 2) return 0;
  // Whole blocks only, and never the one being filled.
  const size_t blocks = std::min<size_t>(size_t((total - keep) / block_bytes), arena_.block_count() - 1);
  if (blocks == 0) return 0;
  // The first run in a kept block; runs never span blocks and come in block order.
  size_t first_run = 0, high = runs_.size();
  while (first_run < high) {
    size_t mid = (first_run + high) / 2;
    if (runs_[mid].block < blocks) first_run = mid + 1;
    else high = mid;
  }
  if (first_run >= runs_.size()) return 0;
  // The first display line that starts in kept text; the part of a line before it that is still
  // kept becomes a line of its own.
  size_t first_line = 0;
  high = lines_.size();
  while (first_line < high) {
    size_t mid = (first_line + high) / 2;
    if (lines_[mid].run < first_run) first_line = mid + 1;
    else high = mid;
  }
  const bool partial_line = first_line == lines_.size() || lines_[first_line].run != first_run ||
                            lines_[first_line].offset != 0;

  krel_chunked_array<run> kept_runs;
  for (size_t i = first_run; i < runs_.size(); ++i) {
    run r = runs_[i];
    r.block = uint32_t(r.block - blocks);
    kept_runs.push_back(r);
  }
  krel_chunked_array<render_line> kept_lines;
  if (partial_line) {
    render_line head{0, 0, 0};
    if (first_line > 0) head.hard_break = lines_[first_line - 1].hard_break;
    if (first_line == lines_.size()) head.hard_break = 0;  // the line being written
    kept_lines.push_back(head);
  }
  for (size_t i = first_line; i < lines_.size(); ++i) {
    render_line l = lines_[i];
    l.run = uint32_t(l.run - first_run);
    kept_lines.push_back(l);
  }
  const int dropped_lines = int(first_line) - (partial_line ? 1 : 0);

  arena_.drop_front_blocks(blocks);
  runs_ = std::move(kept_runs);
  lines_ = std::move(kept_lines);
  const size_t given_back = size_t(total - stream_size());
  laid_out_run_ = laid_out_run_ >= first_run ? uint32_t(laid_out_run_ - first_run) : 0;
  if (layout_.has_space && layout_.space_run >= first_run) layout_.space_run = uint32_t(layout_.space_run - first_run);
  else layout_.has_space = false;
  current_line_ = std::max(0, current_line_ - dropped_lines);
  view_line_ = std::max(0, view_line_ - dropped_lines);
  selection.selecting = false;

  // Matches are stream positions: they move down with the blocks, and those in dropped text go.
  const uint64_t shift = uint64_t(blocks) * block_bytes;
  size_t gone = 0;
  while (gone < matches_.size() && matches_[gone] < shift) ++gone;
  matches_.erase(matches_.begin(), matches_.begin() + long(gone));
  for (uint64_t& m : matches_) m -= shift;
  if (current_match_ >= 0) current_match_ = current_match_ >= int(gone) ? current_match_ - int(gone) : (matches_.empty() ? -1 : 0);
  searched_to_ = searched_to_ > shift ? searched_to_ - shift : 0;

  full_repaint_ = true;
  update_scroll_bar();
  repaint();
  return given_back;
}
