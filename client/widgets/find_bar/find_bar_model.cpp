/*
 * Keeps the find bar's open state and search text and forwards them to the scrollback's search,
 * which does the matching and counting.
 */
#include "client/widgets/find_bar/find_bar_model.h"

#include "client/display/textctrl_model.h"
#include "core/log.h"

void find_bar_model::open() {
  open_ = true;
  if (debug_level > 2) log_printf("find_bar_model::open() - '%s'\n", text_.c_str());
  // Reopening with text left from before repeats that search at once.
  if (scrollback_ && !text_.empty()) scrollback_->find(text_);
}

void find_bar_model::close() {
  // Because of this check, closing twice ends the scrollback's search only once.
  if (!open_) return;
  open_ = false;
  if (debug_level > 2) log_printf("find_bar_model::close()\n");
  if (scrollback_) scrollback_->end_search();
}

void find_bar_model::text_changed(const std::string& text) {
  // Unchanged text starts no new search; while the bar is closed, the text is only stored for the
  // next open.
  if (text == text_) return;
  text_ = text;
  if (!open_ || !scrollback_) return;
  scrollback_->find(text_);
}

bool find_bar_model::key(find_bar_key key) {
  switch (key) {
    case find_bar_key::next_older:
      if (scrollback_) scrollback_->find_older();
      return false;
    case find_bar_key::next_newer:
      if (scrollback_) scrollback_->find_newer();
      return false;
    case find_bar_key::close:
      close();
      return true;
  }
  return false;
}

std::string find_bar_model::status() const {
  if (!scrollback_ || text_.empty()) return std::string();
  const size_t count = scrollback_->match_count();
  if (count == 0) return "No matches";
  const int current = scrollback_->current_match();
  // A negative current match means none is selected yet, so only the total is shown.
  if (current < 0) return std::to_string(count) + (count == 1 ? " match" : " matches");
  // Example: 12 matches with current 9 gives "3 of 12"; current 0 gives "12 of 12".
  return std::to_string(count - size_t(current)) + " of " + std::to_string(count);
}
