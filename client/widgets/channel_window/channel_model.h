// The channel window as data: one entry per channel plus "(all)", sorted by name, spread over two
// pages; which tab is current, which tabs carry unseen text, what is shown, and where the tabs and
// displays go. The window class mirrors this with its buttons and displays, keyed by name.
#pragma once

#include <string>
#include <vector>

struct channel_entry {
  std::string name;
  int page = 0;
  bool selected = false;
  bool activity = false;
  int state = 2;  // tab picture: 0 selected, 1 unseen text, 2 quiet
  bool tab_shown = false;
  bool display_shown = false;
};

class channel_window_model {
 public:
  static constexpr size_t name_chars = 39;
  // Every channel costs a tab and a scrollback window, and the server names them: past this many
  // (with "(all)"), text for a channel not yet seen goes to "(all)" only.
  static constexpr size_t max_channels = 64;
  // Text each channel display keeps before its oldest half goes.
  static constexpr size_t history_bytes = size_t(2) << 20;
  static constexpr const char* all_name = "(all)";

  // Stored names are cut to 39 characters, and a lookup cuts the same way, so a channel with a
  // longer name keeps finding its tab.
  static std::string stored_name(const char* name);

  // A message for channel: creates "(all)" and the channel's entry as needed, marks the tabs that
  // receive it while not current. Returns the names whose displays get the text ("" for none):
  // the channel's, then "(all)"; a channel named "(all)" has none of its own, so its text is shown
  // once. created is set when an entry was added (layout needed).
  struct delivery {
    std::string channel;
    std::string all;
    bool created = false;
  };
  delivery deliver(const char* channel);

  // Tab clicks and the paging button.
  void select(const std::string& name);
  void move_to_other_page(const std::string& name);
  void flip_page();
  void clear();

  // Which tabs and displays are shown, and each tab's state, for a window shown or hidden.
  void update_visibility(bool window_shown);
  bool placeholder_shown() const { return placeholder_shown_; }

  const std::vector<channel_entry>& entries() const { return entries_; }
  const channel_entry* find(const std::string& name) const;
  const std::string& current() const { return current_; }
  int page() const { return page_; }
  int count_on_page(int page) const;

 private:
  channel_entry* find_mutable(const std::string& name);
  // Adds an entry on the shown page in sorted position; the first entry becomes current.
  void create(const std::string& name);
  void mark(channel_entry& entry);
  std::string first_on_page(int page) const;

  std::vector<channel_entry> entries_;
  std::string current_;
  std::string saved_current_;
  int page_ = 0;
  bool placeholder_shown_ = true;
  bool window_shown_ = false;
  bool limit_reported_ = false;
};

struct channel_rect {
  int x = 0, y = 0, width = 1, height = 1;
};

struct channel_layout {
  channel_rect paging_button;
  channel_rect placeholder_button;
  std::vector<channel_rect> tabs;  // the shown page's tabs, left to right
  channel_rect display;
  channel_rect page_move;  // inside each tab
};

// The tab row and displays for a window rectangle, measuring the button font by w18 (the width of
// 18 digits) and h (its height), with count tabs on the shown page.
channel_layout lay_out_channel_window(int x, int y, int width, int height, int w18, int h, int count);
