// Popup windows as data: the checks a server's definition passes before a window is made, the
// order the Control-digit keys count in, where a window may be placed on the screen, and the
// sizes of the window and of the button row.
#pragma once

#include <string>
#include <vector>

#include "client/events/events.h"

struct popup_options {
  bool noscroll = false;
  bool nowrap = false;
  bool menuonly = false;
};

struct checked_popup_definition {
  std::string name;
  std::string title;
  std::string command;
  int columns = 80;
  int lines = 24;
  popup_options options;
};

namespace popup_limits {
inline constexpr size_t name_chars = 99;  // the saved geometry keeps no more
inline constexpr size_t title_chars = 255;
inline constexpr size_t command_chars = 256;
inline constexpr int max_columns = 400;
inline constexpr int max_lines = 200;
// Each popup is a window and a button; definitions past this many are refused.
inline constexpr size_t max_popups = 64;
// Text each popup keeps before its oldest half goes.
inline constexpr size_t history_bytes = size_t(2) << 20;
}  // namespace popup_limits

// Reads the words of an options text; unknown words are logged and skipped.
popup_options parse_popup_options(const char* text);

// False (and logged) for a definition that makes no window: no name, a name too long or with
// control characters (it becomes a button label and a word of the open and close commands), no
// title. Otherwise out holds the definition with its sizes and texts brought into range.
bool check_popup_definition(const popup_definition& definition, checked_popup_definition& out);

// The popups in the order the keys and the menu count them: the button list newest first, then
// the menu-only list newest first. Entries are the caller's ids.
class popup_order {
 public:
  void add(int id, bool menu_only);
  // 1-based; -1 when there is no such popup.
  int nth(int n) const;
  const std::vector<int>& button_list() const { return buttons_; }
  void clear() {
    buttons_.clear();
    menu_only_.clear();
  }

 private:
  std::vector<int> buttons_;
  std::vector<int> menu_only_;
};

// A window about to be shown at (x, y) with client width w on a screen of screen_w x screen_h:
// a position too near an edge goes back to 48 (and the warning is logged).
struct popup_position {
  int x, y;
};
popup_position clamp_popup_position(int x, int y, int width, int screen_w, int screen_h);

struct popup_size {
  int width, height;
};
// Client size for a text of columns x lines in a font with that widest glyph and line height.
popup_size popup_client_size(int columns, int lines, int widest_glyph, int line_height);

struct popup_button_rect {
  int x, y, side;
};
// Button index (0 = newest) of the row in a rectangle at (x, y) of that height.
popup_button_rect popup_button_place(int x, int y, int height, int index);
