// part_menu_item: a check item that a main window part adds at the end of one of the frame's
// menus and owns for as long as it lives. The identifier is one the toolkit hands out, so parts
// never agree on numbers; going away unbinds the handler, removes the item and gives the
// identifier back, while the frame is still there (parts drop theirs in release). Without that
// menu no item is made and check does nothing.
#pragma once

#include <wx/string.h>

#include <functional>

class wxCommandEvent;
class wxFrame;

class part_menu_item {
 public:
  part_menu_item(wxFrame& frame, const wxString& menu_title, const wxString& label, std::function<void()> on_chosen);
  ~part_menu_item();
  part_menu_item(const part_menu_item&) = delete;
  part_menu_item& operator=(const part_menu_item&) = delete;

  void check(bool on);

 private:
  void on_menu(wxCommandEvent& event);

  wxFrame* frame_;
  std::function<void()> on_chosen_;
  int id_;
};
