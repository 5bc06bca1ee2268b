// part_menu_item: a check item that a main window part adds to one of the frame's menus (at the
// end, or after a given entry) and owns for as long as it lives. The identifier is one the
// toolkit hands out, so parts never agree on numbers; going away unbinds the handler, removes the
// item and gives the identifier back, while the frame is still there (parts drop theirs in
// release). Without that menu no item is made and check does nothing.
#pragma once

#include <wx/string.h>

#include <functional>

class wxCommandEvent;
class wxFrame;

class part_menu_item {
 public:
  // after_label: the entry (label with its mnemonic) this one follows; empty or not in the menu:
  // the end of the menu.
  part_menu_item(wxFrame& frame, const wxString& menu_title, const wxString& label, std::function<void()> on_chosen,
                 const wxString& after_label = wxString());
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
