// The find bar's window: "Find:", the search line and the match count in one row. Its keys
// (Enter, Shift Enter, Escape) and typing go to a find_bar_model; `closed` runs after Escape.
#pragma once

#include <wx/window.h>

#include <functional>

#include "client/widgets/find_bar/find_bar_model.h"

class wxStaticText;
class wxTextCtrl;
class wxKeyEvent;
class wxCommandEvent;
class wxSizeEvent;

class krel_find_bar : public wxWindow {
 public:
  krel_find_bar(wxWindow* parent, find_bar_model& model);

  // Puts the keyboard into the search line with its text selected, so typing replaces it.
  void focus_search();
  // Shows the model's status when it changed (matches also arrive with new text).
  void refresh_status();
  wxTextCtrl* search_line() { return search_; }

  std::function<void()> closed;

 private:
  void OnKey(wxKeyEvent& event);
  void OnText(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void arrange();

  find_bar_model& model_;
  wxStaticText* label_ = nullptr;
  wxTextCtrl* search_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string shown_status_;
};
