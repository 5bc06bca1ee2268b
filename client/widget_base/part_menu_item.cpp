#include "client/widget_base/part_menu_item.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <utility>

namespace {

// The place just after the entry labelled after_label (mnemonics included); the end of the
// menu when there is no such entry.
size_t place_after(wxMenu& menu, const wxString& after_label) {
  const size_t count = menu.GetMenuItemCount();
  if (after_label.empty()) return count;
  for (size_t at = 0; at < count; ++at) {
    if (menu.FindItemByPosition(at)->GetItemLabel() == after_label) return at + 1;
  }
  return count;
}

}  // namespace

part_menu_item::part_menu_item(wxFrame& frame, const wxString& menu_title, const wxString& label,
                               std::function<void()> on_chosen, const wxString& after_label)
    : frame_(&frame), on_chosen_(std::move(on_chosen)), id_(wxID_NONE) {
  wxMenuBar* bar = frame.GetMenuBar();
  const int index = bar ? bar->FindMenu(menu_title) : wxNOT_FOUND;
  if (index == wxNOT_FOUND) return;
  id_ = wxWindow::NewControlId();
  wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
  menu->InsertCheckItem(place_after(*menu, after_label), id_, label);
  frame.Bind(wxEVT_MENU, &part_menu_item::on_menu, this, id_);
}

part_menu_item::~part_menu_item() {
  if (id_ == wxID_NONE) return;
  frame_->Unbind(wxEVT_MENU, &part_menu_item::on_menu, this, id_);
  if (wxMenuBar* bar = frame_->GetMenuBar()) {
    if (wxMenuItem* item = bar->FindItem(id_)) item->GetMenu()->Destroy(item);
  }
  wxWindow::UnreserveControlId(id_);
}

void part_menu_item::check(bool on) {
  if (id_ == wxID_NONE) return;
  if (wxMenuBar* bar = frame_->GetMenuBar()) bar->Check(id_, on);
}

void part_menu_item::on_menu(wxCommandEvent&) { on_chosen_(); }
