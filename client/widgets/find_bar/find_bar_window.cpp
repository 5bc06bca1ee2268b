/*
 * Lays out the find bar's row and turns its keys and edits into calls on the shared
 * find_bar_model. The window keeps no search state. It caches the last status text so that it
 * relabels and re-arranges the row only when that text changes.
 */
#include "client/widgets/find_bar/find_bar_window.h"

#include <wx/event.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "client/widget_base/accessible_name.h"
#include "core/log.h"

krel_find_bar::krel_find_bar(wxWindow* parent, find_bar_model& model)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "findBar"), model_(model) {
  label_ = new wxStaticText(this, wxID_ANY, "Find:");
  // wxTE_PROCESS_ENTER lets Enter reach this control rather than a default button; OnKey acts on
  // it first.
  search_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                           wxDefaultValidator, "findText");
  status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  set_accessible_name(*search_, "Find in the scrollback");
  // Light words on black, like the scrollback above it.
  SetBackgroundColour(*wxBLACK);
  label_->SetForegroundColour(wxColour(224, 224, 224));
  status_->SetForegroundColour(wxColour(224, 224, 224));
  // The hook sees Enter and Escape before the text control acts on them.
  search_->Bind(wxEVT_CHAR_HOOK, &krel_find_bar::OnKey, this);
  search_->Bind(wxEVT_TEXT, &krel_find_bar::OnText, this);
  search_->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});  // handled in OnKey
  Bind(wxEVT_SIZE, &krel_find_bar::OnSize, this);
  arrange();
}

void krel_find_bar::focus_search() {
  search_->SetFocus();
  // Opening may have searched again, so the status is brought up to date.
  search_->SelectAll();
  refresh_status();
}

void krel_find_bar::refresh_status() {
  std::string status = model_.status();
  if (status == shown_status_) return;
  shown_status_ = status;
  status_->SetLabel(wxString::FromUTF8(status.c_str()));
  arrange();
}

void krel_find_bar::OnKey(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
    // Enter moves further back and Shift Enter moves towards the end. The event is not skipped, so
    // the text control never sees the key.
    model_.key(event.ShiftDown() ? find_bar_key::next_newer : find_bar_key::next_older);
    refresh_status();
    return;
  }
  if (code == WXK_ESCAPE) {
    // The model closes before `closed` runs, so the layout that `closed` starts finds the bar
    // closed.
    model_.key(find_bar_key::close);
    if (closed) closed();
    return;
  }
  // All other keys go on to the text control.
  event.Skip();
}

void krel_find_bar::OnText(wxCommandEvent&) {
  model_.text_changed(std::string(search_->GetValue().utf8_str()));
  refresh_status();
}

void krel_find_bar::OnSize(wxSizeEvent& event) {
  arrange();
  event.Skip();
}

// Label at the left, the match count at the right, the search line between them.
void krel_find_bar::arrange() {
  const wxSize size = GetClientSize();
  const int gap = 6;
  const wxSize label = label_->GetBestSize();
  const wxSize status = status_->GetBestSize();
  const int status_width = std::max(status.GetWidth(), 90);
  const int line_height = std::min(search_->GetBestSize().GetHeight(), std::max(size.GetHeight(), 1));
  label_->SetSize(gap, (size.GetHeight() - label.GetHeight()) / 2, label.GetWidth(), label.GetHeight());
  const int line_x = gap + label.GetWidth() + gap;
  // Example: a 600 by 26 bar with a 30-pixel label and a status under 90 pixels puts the line at x
  // 42, 600 - 42 - 90 - 12 = 456 wide, and the status at x 504, ending 6 pixels from the edge.
  const int line_width = std::max(size.GetWidth() - line_x - status_width - 2 * gap, 40);
  search_->SetSize(line_x, (size.GetHeight() - line_height) / 2, line_width, line_height);
  status_->SetSize(line_x + line_width + gap, (size.GetHeight() - status.GetHeight()) / 2, status_width,
                   status.GetHeight());
}
