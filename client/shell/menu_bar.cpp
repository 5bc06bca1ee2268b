/*
 * Builds the shell's menus and keeps their check and radio marks in step with the stored settings.
 * The check_entries table is read three ways: append_check_entries puts its rows into the
 * preferences and themes menus, check_entry_for finds a row's identifier from a setting's element,
 * and element_for_check_entry goes the other way for the handlers. Radio keys have no table;
 * radio_entry_for turns a stored value into the identifier of the entry to mark, using the
 * header's value tables. set_menu_mark and sync_menu_marks both end in check, which does nothing
 * for an identifier the bar lacks or that is not checkable.
 */
#include "client/shell/menu_bar.h"

#include <wx/menu.h>

#include "client/config/character_config.h"
#include "client/config/system_config.h"
#include "core/log.h"

namespace {

enum class check_menu { preferences, themes };

// Every check entry of a 0/1 character setting, in the order of its menu: the menus are built
// from this one table and the marks and handlers find their setting through it. The numbers are
// the identifiers the entries always had (the debug log names them).
struct check_entry {
  int id;
  check_menu menu;
  const char* label;
  // The configuration's name of the setting, passed to value_of here and to get and set by the
  // handlers.
  const char* element;
};

constexpr check_entry check_entries[] = {
    {25, check_menu::preferences, "Show &Color Flash Events", "colorflash_enable"},
    {26, check_menu::preferences, "&Tooltips", "button_tooltips"},
    {27, check_menu::preferences, "Select &Last Command", "cmd_pushthrough"},
    {29, check_menu::preferences, "&Enable Local Echo", "local_echo"},
    {28, check_menu::preferences, "Command Separator", "cmd_separator"},
    {30, check_menu::preferences, "Move Using &Number Pad", "keypad_walking"},
    {31, check_menu::preferences, "Main Scrollbar", "mw_scrollbar_enable"},
    {32, check_menu::preferences, "Locking Scrollback", "locking_scrollback_enable"},
    {33, check_menu::preferences, "Enable URL Linking", "url_hotlinking"},
    {34, check_menu::themes, "Compact Font", "compact_mode"},
};

void append_check_entries(wxMenu& menu, check_menu which) {
  for (const auto& e : check_entries) {
    if (e.menu == which) menu.AppendCheckItem(e.id, e.label);
  }
}

// The keys whose marks are radio entries; sync_menu_marks walks them before the check entries, and
// each has a branch in radio_entry_for.
constexpr const char* radio_elements[] = {
    "current_layout", "current_theme", "current_background_theme", "theme_bg_setting", "font_colors_setting",
};

// Shared by the button and background colour submenus, so index i in either labels the entry whose
// value is theme_values[i].
const char* const colour_labels[9] = {"Red", "Brown", "Yellow", "YGreen", "Green", "Cyan", "Blue", "Purple", "Grey"};

// FindItem searches the submenus too. Marking a radio item on unmarks the rest of its group in the
// toolkit, so set_menu_mark passes only true for radio identifiers.
void check(wxMenuBar& bar, int id, bool on) {
  if (wxMenuItem* item = bar.FindItem(id)) {
    if (!item->IsCheckable()) return;
    item->Check(on);
    if (debug_level > 2) log_printf("krel_mw menu mark %d %s.\n", id, item->IsChecked() ? "on" : "off");
  }
}

// Session log and reconnect are check items whose marks come from the system configuration in
// sync_menu_marks, not from a character setting.
wxMenu* file_menu() {
  auto* m = new wxMenu;
  m->Append(menu_id::connect, "&Connect");
  m->Append(menu_id::disconnect, "&Disconnect");
  m->Append(menu_id::save_logfile, "&Save Logfile");
  m->AppendCheckItem(menu_id::session_log, "Session Lo&g");
  m->AppendCheckItem(menu_id::auto_reconnect, "Auto &Reconnect");
  m->Append(menu_id::clear_scrollback, "C&lear Scrollback");
  m->Append(menu_id::save_and_quit, "Save and &Quit");
  return m;
}

wxMenu* preferences_menu() {
  auto* m = new wxMenu;
  auto* layout = new wxMenu;
  layout->AppendRadioItem(menu_id::layout_embedded, "Embedded");
  layout->AppendRadioItem(menu_id::layout_left_top, "Left Top");
  layout->AppendRadioItem(menu_id::layout_left_bottom, "Left Bottom");
  m->AppendSubMenu(layout, "Layout");
  // The preferences rows of check_entries land here, between the layout submenu and Enable Sounds,
  // in table order.
  append_check_entries(*m, check_menu::preferences);
  m->AppendCheckItem(menu_id::system_audio, "Enable Sounds");
  m->Append(menu_id::default_preferences, "Use Default Preferences");
  return m;
}

wxMenu* themes_menu() {
  auto* m = new wxMenu;
  auto* buttons = new wxMenu;
  // Identifiers run contiguously from button_colour_first, so the handler recovers the index as id
  // minus the first; nine labels fill 46 to 54 exactly.
  for (int i = 0; i < 9; ++i) buttons->AppendRadioItem(menu_id::button_colour_first + i, colour_labels[i]);
  m->AppendSubMenu(buttons, "Button Colors");
  auto* background = new wxMenu;
  for (int i = 0; i < 9; ++i) background->AppendRadioItem(menu_id::background_colour_first + i, colour_labels[i]);
  m->AppendSubMenu(background, "Background Colors");
  auto* styles = new wxMenu;
  const char* style_labels[6] = {"None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles"};
  // Labels follow background_style_values: the fifth entry, index 4, carries value 5, and the
  // sixth carries 4.
  for (int i = 0; i < 6; ++i) styles->AppendRadioItem(menu_id::background_style_first + i, style_labels[i]);
  m->AppendSubMenu(styles, "Background Styles");
  m->Append(menu_id::default_colours, "Default Color/Background");
  m->AppendSeparator();
  auto* fonts = new wxMenu;
  fonts->AppendRadioItem(menu_id::font_colours_default, "Default");
  fonts->AppendRadioItem(menu_id::font_colours_zmud, "ZMud Font Colors");
  fonts->AppendRadioItem(menu_id::font_colours_gmud, "GMud Font Colors");
  fonts->AppendRadioItem(menu_id::font_colours_bright, "Bright Font Colors");
  m->AppendSubMenu(fonts, "Font Colors");
  m->Append(menu_id::bigger_font, "Bigger Font");
  m->Append(menu_id::smaller_font, "Smaller Font");
  append_check_entries(*m, check_menu::themes);
  m->AppendSeparator();
  m->Append(menu_id::change_font, "Change &Font");
  m->Append(menu_id::change_button_font, "Change &Button/UI Font");
  return m;
}

wxMenu* maps_menu() {
  auto* m = new wxMenu;
  m->Append(84, "&Online Maps");
  return m;
}

wxMenu* info_menu() {
  auto* m = new wxMenu;
  const struct {
    int id;
    const char* label;
  } entries[] = {
      {80, "Brindlemark &Web Site"}, {81, "Player &Forums"}, {83, "&Help Search"},     {84, "&Maps"},
      {87, "&Quests"},               {86, "S&pells and Skills"}, {85, "&Shops and Stores"}, {89, "Game &Rules"},
      {90, "All &Commands"},         {91, "S&ocials"},       {92, "F.A.&Q."},           {93, "Recent &Changes"},
  };
  // "&Maps" here and "&Online Maps" in the map menu are one command; a toolkit menu bar holds an
  // identifier once per menu, so both items carry it.
  for (const auto& e : entries) m->Append(e.id, e.label);
  return m;
}

wxMenu* help_menu() {
  auto* m = new wxMenu;
  m->Append(menu_id::keyboard_help, "&Keyboard Shortcuts");
  m->Append(menu_id::basic_help, "&Basic Commands");
  m->Append(menu_id::more_help, "&More Commands");
  m->Append(menu_id::about, "&About");
  return m;
}

// Index of a stored theme value in theme_values; for example 40 gives 1. A value not in the table
// gives 0, so the first colour is still marked.
int index_of_theme(int value) {
  for (int i = 0; i < 9; ++i) {
    if (theme_values[i] == value) return i;
  }
  return 0;  // Red
}

}  // namespace

// Compares the text, not the pointer; 0 is no menu identifier, so callers read it as no check
// entry.
int check_entry_for(std::string_view element) {
  for (const auto& e : check_entries) {
    if (e.element == element) return e.id;
  }
  return 0;
}

// OnMenu asks this first, so a check entry never reaches its range tests or its switch.
const char* element_for_check_entry(int id) {
  for (const auto& e : check_entries) {
    if (e.id == id) return e.element;
  }
  return nullptr;
}

// For example current_theme with value 40 gives button_colour_first + 1, that is 47. Each of the
// five keys falls back to its first or default entry for an unknown value, so they always get a
// mark.
int radio_entry_for(std::string_view element, int value) {
  if (element == "current_layout")
    return value == 1 ? menu_id::layout_left_top : value == 2 ? menu_id::layout_left_bottom : menu_id::layout_embedded;
  if (element == "current_theme") return menu_id::button_colour_first + index_of_theme(value);
  if (element == "current_background_theme") return menu_id::background_colour_first + index_of_theme(value);
  if (element == "theme_bg_setting") {
    for (int i = 0; i < 6; ++i) {
      if (background_style_values[i] == value) return menu_id::background_style_first + i;
    }
    return menu_id::background_style_first;  // None
  }
  if (element == "font_colors_setting") {
    // Values are not in menu order: the menu runs default, ZMud, GMud, Bright with values 0, 2, 3,
    // 1, the table the handler inverts.
    return value == 1   ? menu_id::font_colours_bright
           : value == 2 ? menu_id::font_colours_zmud
           : value == 3 ? menu_id::font_colours_gmud
                        : menu_id::font_colours_default;
  }
  return 0;
}

// Each appended menu becomes the bar's; the caller takes the bar itself.
wxMenuBar* build_menu_bar() {
  auto* bar = new wxMenuBar;
  bar->Append(file_menu(), "&File");
  bar->Append(preferences_menu(), "&Preferences");
  bar->Append(themes_menu(), "&Themes");
  bar->Append(new wxMenu, "&Popups");
  bar->Append(maps_menu(), "&Maps");
  bar->Append(info_menu(), "Online &Info");
  bar->Append(new wxMenu, "&Scripts");
  bar->Append(help_menu(), "&Help");
  return bar;
}

void set_menu_mark(wxMenuBar& bar, std::string_view element, const character_config& config) {
  // Check entries are tried first, so a key in check_entries never reaches radio_entry_for; any
  // nonzero stored value marks the entry on.
  if (int id = check_entry_for(element)) {
    check(bar, id, config.value_of(element) != 0);
    return;
  }
  if (int id = radio_entry_for(element, config.value_of(element))) check(bar, id, true);
}

// Radio keys first, then the check rows, then the three system switches. The handlers call this
// again after toggling a system switch, since nothing else marks those.
void sync_menu_marks(wxMenuBar& bar, const character_config& config, const krel_client_system_config& system) {
  for (const char* element : radio_elements) set_menu_mark(bar, element, config);
  for (const auto& e : check_entries) set_menu_mark(bar, e.element, config);
  check(bar, menu_id::system_audio, system.get_system_audio_enable() != 0);
  check(bar, menu_id::session_log, system.get_session_log() != 0);
  check(bar, menu_id::auto_reconnect, system.get_auto_reconnect() != 0);
}
