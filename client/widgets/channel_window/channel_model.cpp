/*
 * Holds the channel tabs as a vector sorted by name, together with the current tab's name, the
 * name saved for the other page and the shown page (0 or 1). deliver adds entries and marks tabs
 * that get unseen text. select, move_to_other_page, flip_page and clear change the state and each
 * calls update_visibility. That call picks the current tab again and recomputes every entry's
 * shown flags and picture state from page_ and the last window_shown_. lay_out_channel_window
 * works only from its arguments.
 */
#include "client/widgets/channel_window/channel_model.h"

#include <algorithm>

#include "core/log.h"

std::string channel_window_model::stored_name(const char* name) {
  std::string s = name ? name : "";
  // A null name becomes empty. A longer name is cut to name_chars, so a later lookup with the same
  // full name matches the stored cut name.
  if (s.size() > name_chars) s.resize(name_chars);
  return s;
}

const channel_entry* channel_window_model::find(const std::string& name) const {
  for (const channel_entry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

channel_entry* channel_window_model::find_mutable(const std::string& name) {
  for (channel_entry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

int channel_window_model::count_on_page(int page) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const channel_entry& e) {
    return e.page == page;
  }));
}

std::string channel_window_model::first_on_page(int page) const {
  for (const channel_entry& e : entries_)
    if (e.page == page) return e.name;
  return {};
}

void channel_window_model::create(const std::string& name) {
  channel_entry entry;
  entry.name = name;
  entry.page = page_;
  // Inserts before the first entry whose name is not less than name, so entries_ stays sorted by
  // name. It does not check for duplicates; deliver calls it only after find fails.
  auto at = std::find_if(entries_.begin(), entries_.end(), [&](const channel_entry& e) { return !(e.name < name); });
  entries_.insert(at, entry);
  // Only when nothing is current does the new entry become current and selected.
  if (current_.empty()) {
    current_ = name;
    find_mutable(name)->selected = true;
  }
}

void channel_window_model::mark(channel_entry& entry) {
  // The current tab never gets the unseen-text mark. A tab that is selected but not current keeps
  // picture 0; any other tab shows 1.
  if (entry.name == current_) return;
  entry.activity = true;
  entry.state = entry.selected ? 0 : 1;
}

channel_window_model::delivery channel_window_model::deliver(const char* channel) {
  delivery d;
  // "(all)" is created before any channel when it is missing, so after clear it is the first entry
  // and becomes current.
  if (!find(all_name)) {
    create(all_name);
    d.created = true;
  }
  std::string name = stored_name(channel);
  // A server channel that calls itself "(all)" is the combined tab already: its text goes there
  // once, like a message without a channel, not once as its channel and again as "(all)".
  if (name == all_name) name.clear();
  // Example: with 64 entries counting "(all)", a name not seen yet is cleared, and its text goes
  // to "(all)" only; known channels still get their own. The warning is logged once, until clear
  // resets limit_reported_.
  if (!name.empty() && !find(name) && entries_.size() >= max_channels) {
    if (!limit_reported_ && debug_level > 0) {
      log_printf("Warning in channel_window_model::deliver() - %d channels already, text for new channels goes "
                 "to '(all)' only.\n",
                 int(max_channels));
    }
    limit_reported_ = true;
    name.clear();
  }
  if (!name.empty()) {
    if (!find(name)) {
      create(name);
      d.created = true;
    }
    d.channel = name;
    mark(*find_mutable(name));
  }
  d.all = all_name;
  mark(*find_mutable(all_name));
  // Visibility is recomputed only when an entry was added; otherwise the marks set above stand.
  if (d.created) update_visibility(window_shown_);
  return d;
}

void channel_window_model::select(const std::string& name) {
  channel_entry* e = find_mutable(name);
  if (!e) return;
  current_ = name;
  // update_visibility runs first, so selected is already set for this tab when its picture is
  // chosen: 0 if selected, else 2. activity is cleared because its text is now seen.
  update_visibility(window_shown_);
  e->activity = false;
  e->state = e->selected ? 0 : 2;
}

void channel_window_model::move_to_other_page(const std::string& name) {
  channel_entry* e = find_mutable(name);
  if (!e) return;
  // Pages are 0 and 1, so XOR with 1 swaps them.
  e->page ^= 1;
  update_visibility(window_shown_);
}

void channel_window_model::flip_page() {
  page_ ^= 1;
  // Each page keeps its own current tab. The name current on the page being left is saved, and the
  // one saved for the new page returns; if that name is no longer on the page, the page's first
  // entry is used (empty if the page has none).
  std::swap(current_, saved_current_);
  const channel_entry* c = find(current_);
  if (!c || c->page != page_) current_ = first_on_page(page_);
  update_visibility(window_shown_);
}

void channel_window_model::clear() {
  entries_.clear();
  current_.clear();
  saved_current_.clear();
  limit_reported_ = false;
  update_visibility(window_shown_);
}

void channel_window_model::update_visibility(bool window_shown) {
  window_shown_ = window_shown;
  const channel_entry* c = find(current_);
  if (!c || c->page != page_) current_ = first_on_page(page_);
  for (channel_entry& e : entries_) {
    if (e.page != page_) {
      e.tab_shown = e.display_shown = false;
      continue;
    }
    if (e.name == current_) {
      e.display_shown = window_shown;
      e.state = 0;
      e.selected = true;
    } else {
      e.display_shown = false;
      // A tab that loses selection shows 1 if it still has unseen text, else 2; unselected tabs
      // keep their state.
      if (e.selected) {
        e.selected = false;
        e.state = e.activity ? 1 : 2;
      }
    }
    e.tab_shown = window_shown;
  }
  // The placeholder appears only when the window is shown and the shown page has no entries.
  placeholder_shown_ = window_shown && count_on_page(page_) == 0;
}

// Example: width 300, h 14, w18 120, count 3 gives e 18 and s 281. Then t = min(134, 93 - 2) = 91,
// so tabs sit at x+1, x+94 and x+187, each 91 by 18. The display starts at y+19, the paging button
// is at x+283, and page_move is 12 square at (75, 3) inside each tab.
channel_layout lay_out_channel_window(int x, int y, int width, int height, int w18, int h, int count) {
  channel_layout l;
  // n is at least 1, so a page with no tabs does not divide by zero and the placeholder gets the
  // whole width.
  int n = std::max(count, 1);
  int e = h + 4;
  int s = width - e - 1;
  if (s <= 0) s = 1;
  l.paging_button = {x + s + 2, 2, h, h};
  int t = std::min(w18 + h, s / n - 2);
  if (t < 1) t = 1;
  l.placeholder_button = {x + 1, y + 1, t, e};
  for (int i = 0; i < count; ++i) l.tabs.push_back({x + 1 + i * (t + 2), y + 1, t, e});
  l.display = {x, y + e + 1, width, std::max(height - e - 1, 1)};
  int side = std::max(e - 6, 1);
  l.page_move = {t - e + 2, 3, side, side};
  return l;
}
