#include "client/widget_base/part_menu_item.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <utility>

#include "core/log.h"

namespace {

// The menu a title names: a menu of the bar, or with '/' a submenu of one; null when not there.
wxMenu* find_menu(wxFrame& frame, const wxString& title) {
  wxMenuBar* bar = frame.GetMenuBar();
  if (!bar) return nullptr;
  const wxString top = title.BeforeFirst('/');
  const int index = bar->FindMenu(top);
  if (index == wxNOT_FOUND) return nullptr;
  wxMenu* menu = bar->GetMenu(static_cast<size_t>(index));
  if (top.size() == title.size()) return menu;
  const wxString sub = title.AfterFirst('/');
  for (size_t at = 0; at < menu->GetMenuItemCount(); ++at) {
    wxMenuItem* item = menu->FindItemByPosition(at);
    if (item->IsSubMenu() && item->GetItemLabel() == sub) return item->GetSubMenu();
  }
  return nullptr;
}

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

wxItemKind item_kind(part_menu_kind kind) {
  switch (kind) {
    case part_menu_kind::check: return wxITEM_CHECK;
    case part_menu_kind::radio: return wxITEM_RADIO;
    case part_menu_kind::separator: return wxITEM_SEPARATOR;
    case part_menu_kind::command: break;
  }
  return wxITEM_NORMAL;
}

// Removes the item with that identifier wherever it is in the bar and gives the identifier back.
void remove_item(wxFrame& frame, int id) {
  if (wxMenuBar* bar = frame.GetMenuBar()) {
    if (wxMenuItem* item = bar->FindItem(id)) item->GetMenu()->Destroy(item);
  }
  wxWindow::UnreserveControlId(id);
}

}  // namespace

part_menu_item::part_menu_item(wxFrame& frame, const wxString& menu_title, const wxString& label,
                               std::function<void()> on_chosen, const wxString& after_label, part_menu_kind kind)
    : frame_(&frame), label_(label), on_chosen_(std::move(on_chosen)), id_(wxID_NONE) {
  wxMenu* menu = find_menu(frame, menu_title);
  if (!menu) return;
  id_ = wxWindow::NewControlId();
  // A separator keeps an identifier of its own too, so that it is found and removed like the rest.
  menu->Insert(place_after(*menu, after_label), id_, label, wxString(), item_kind(kind));
  frame.Bind(wxEVT_MENU, &part_menu_item::on_menu, this, id_);
}

part_menu_item::~part_menu_item() {
  if (id_ == wxID_NONE) return;
  frame_->Unbind(wxEVT_MENU, &part_menu_item::on_menu, this, id_);
  remove_item(*frame_, id_);
}

void part_menu_item::check(bool on) {
  if (id_ == wxID_NONE) return;
  wxMenuBar* bar = frame_->GetMenuBar();
  wxMenuItem* item = bar ? bar->FindItem(id_) : nullptr;
  if (!item || !item->IsCheckable()) return;
  if (on || item->GetKind() == wxITEM_CHECK) item->Check(on);
  if (debug_level > 2)
    log_printf("krel_mw menu mark '%s' %s.\n", label_.utf8_str().data(), item->IsChecked() ? "on" : "off");
}

void part_menu_item::enable(bool on) {
  if (id_ == wxID_NONE) return;
  if (wxMenuBar* bar = frame_->GetMenuBar()) {
    if (bar->FindItem(id_)) bar->Enable(id_, on);
  }
}

void part_menu_item::on_menu(wxCommandEvent&) {
  if (debug_level > 2) log_printf("krel_mw menu entry '%s' chosen.\n", label_.utf8_str().data());
  on_chosen_();
}

part_submenu::part_submenu(wxFrame& frame, const wxString& menu_title, const wxString& label,
                           const wxString& after_label)
    : frame_(&frame), id_(wxID_NONE) {
  wxMenu* menu = find_menu(frame, menu_title);
  if (!menu) return;
  id_ = wxWindow::NewControlId();
  menu->Insert(place_after(*menu, after_label), id_, label, new wxMenu);
}

part_submenu::~part_submenu() {
  if (id_ != wxID_NONE) remove_item(*frame_, id_);
}
