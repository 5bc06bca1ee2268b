/*
 * Checks and arithmetic behind the popup windows, with no window code. parse_popup_options and
 * check_popup_definition turn a server's definition into a checked one. popup_order keeps the ids
 * the Control-digit keys and the menu count by. The last three functions compute a window's
 * position, its client size and a button's square. Rejections and corrections are logged only when
 * debug_level is above one.
 */
#include "client/widgets/popups/popup_model.h"

#include <cstring>

#include "core/log.h"

popup_options parse_popup_options(const char* text) {
  popup_options options;
  if (!text) return options;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    std::string word(start, p);
    // Reached only when trailing whitespace runs to the end, and then the loop ends;
    // "noscroll\tnowrap\n" sets two flags.
    if (word.empty()) continue;
    if (word == "noscroll") options.noscroll = true;
    else if (word == "nowrap") options.nowrap = true;
    else if (word == "menuonly") options.menuonly = true;
    else if (debug_level > 1)
      log_printf("Warning in krel_popup_manager::create_window(), unknown option '%.40s' ignored.\n", word.c_str());
  }
  return options;
}

namespace {

int size_in_range(int value, int fallback, int maximum, const char* what) {
  // Zero or negative sizes fall back silently, too large ones are logged: a width of 500 becomes
  // 80.
  if (value < 1) return fallback;
  if (value > maximum) {
    if (debug_level > 1)
      log_printf("Warning in krel_popup_manager::create_window(), %s %d out of range, using %d.\n", what, value,
                 fallback);
    return fallback;
  }
  return value;
}

}  // namespace

bool check_popup_definition(const popup_definition& definition, checked_popup_definition& out) {
  // A null name or title counts as empty and is refused below.
  const char* name = definition.name ? definition.name : "";
  const char* title = definition.display_name ? definition.display_name : "";
  if (!*name) {
    if (debug_level > 1) log_printf("Error in krel_popup_manager::create_window(), no name.\n");
    return false;
  }
  size_t name_length = std::strlen(name);
  if (name_length > popup_limits::name_chars) {
    if (debug_level > 1)
      log_printf("Error in krel_popup_manager::create_window(), name of %zu characters is too long.\n", name_length);
    return false;
  }
  // Every byte must lie in 32..126, so tabs, newlines and UTF-8 sequences refuse the whole
  // definition.
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c > 126) {
      if (debug_level > 1)
        log_printf("Error in krel_popup_manager::create_window(), name has a control or 8-bit character.\n");
      return false;
    }
  }
  if (!*title) {
    if (debug_level > 1) log_printf("Error in krel_popup_manager::create_window(), no title.\n");
    return false;
  }
  out.name = name;
  out.title = title;
  // The title is cut silently, unlike the command below.
  if (out.title.size() > popup_limits::title_chars) out.title.resize(popup_limits::title_chars);
  out.command = definition.command ? definition.command : "";
  if (out.command.size() > popup_limits::command_chars) {
    if (debug_level > 1)
      log_printf("Warning in krel_popup_manager::create_window(), command of '%s' cut to %zu characters.\n", name,
                 popup_limits::command_chars);
    out.command.resize(popup_limits::command_chars);
  }
  out.columns = size_in_range(definition.width, 80, popup_limits::max_columns, "width");
  out.lines = size_in_range(definition.height, 24, popup_limits::max_lines, "height");
  out.options = parse_popup_options(definition.options);
  return true;
}

void popup_order::add(int id, bool menu_only) {
  std::vector<int>& list = menu_only ? menu_only_ : buttons_;
  // Inserting at the front keeps each list newest first: adding 5 then 2 as buttons gives [2, 5].
  list.insert(list.begin(), id);
}

// With buttons [2, 5] and menu-only [3], nth(1) is 2, nth(3) is 3 and nth(4) is -1.
int popup_order::nth(int n) const {
  if (n < 1) return -1;
  size_t index = static_cast<size_t>(n - 1);
  if (index < buttons_.size()) return buttons_[index];
  index -= buttons_.size();
  if (index < menu_only_.size()) return menu_only_[index];
  return -1;
}

popup_position clamp_popup_position(int x, int y, int width, int screen_w, int screen_h) {
  // At least half the window must stay on screen: with width 200 and screen_w 1920, x must lie in
  // -99..1819.
  if (x < 1 - width / 2 || x >= screen_w - width / 2) {
    if (debug_level > 1)
      log_printf("Warning in krel_popup_button::toggle_state(), X value %d too near display edge %d, resetting.\n", x,
                 screen_w);
    x = 48;
  }
  // With screen_h 1080, y must lie in 0..1059, so the caption stays reachable.
  if (y < 0 || y >= screen_h - 20) {
    if (debug_level > 1)
      log_printf("Warning in krel_popup_button::toggle_state(), Y value %d too near display edge %d, resetting.\n", y,
                 screen_h);
    y = 48;
  }
  return {x, y};
}

popup_size popup_client_size(int columns, int lines, int widest_glyph, int line_height) {
  if (columns < 1) columns = 1;
  if (lines < 1) lines = 1;
  // Half a line is added below the text: 80 columns by 24 lines with 8-pixel glyphs and 16-pixel
  // lines gives 640 by 392.
  return {columns * widest_glyph, lines * line_height + line_height / 2};
}

popup_button_rect popup_button_place(int x, int y, int height, int index) {
  // Squares fill the row height less 7 and sit 4 pixels apart: height 30 gives side 23, and index
  // 2 starts at x + 58.
  int side = height - 7 < 1 ? 1 : height - 7;
  return {x + 4 + index * (side + 4), y + 4, side};
}
