// part_menu_item: an entry that a main window part adds to one of the frame's menus (at the end,
// or after a given entry) and owns for as long as it lives: a check item (a 0/1 setting), a radio
// item (one choice of a setting), a plain command or a separator line. part_submenu: a submenu a part adds the same
// way, for its own entries. A menu is named by its title on the menu bar, and a submenu by that
// title, '/' and the submenu's label ("Preferences/Group Display").
//
// The identifier is one the toolkit hands out, so parts never agree on numbers; going away
// unbinds the handler, removes the item and gives the identifier back, while the frame is still
// there (parts drop theirs in release). Without that menu no item is made and check and enable
// do nothing. At debug level 3 a choice and a mark are logged with the entry's label.
#pragma once

#include <wx/string.h>

#include <functional>

class wxCommandEvent;
class wxFrame;
class wxMenu;

enum class part_menu_kind { check, radio, command, separator };

class part_menu_item {
 public:
  // after_label: the entry (label with its mnemonic) this one follows; empty or not in the menu:
  // the end of the menu. Radio items next to each other make one group.
  part_menu_item(wxFrame& frame, const wxString& menu_title, const wxString& label, std::function<void()> on_chosen,
                 const wxString& after_label = wxString(), part_menu_kind kind = part_menu_kind::check);
  ~part_menu_item();
  part_menu_item(const part_menu_item&) = delete;
  part_menu_item& operator=(const part_menu_item&) = delete;

  // A radio item checked unchecks the others of its group; unchecking one does nothing.
  void check(bool on);
  void enable(bool on);

 private:
  void on_menu(wxCommandEvent& event);

  wxFrame* frame_;
  wxString label_;
  std::function<void()> on_chosen_;
  int id_;
};

class part_submenu {
 public:
  part_submenu(wxFrame& frame, const wxString& menu_title, const wxString& label,
               const wxString& after_label = wxString());
  ~part_submenu();
  part_submenu(const part_submenu&) = delete;
  part_submenu& operator=(const part_submenu&) = delete;

 private:
  wxFrame* frame_;
  int id_;
};
