#include "client/widget_base/accessible_name.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

// The widget that takes the keyboard is the one a screen reader reports: wx keeps a text
// control's GtkTextView (and a list's tree view) inside a scrolled window, and hands the inner
// widget out as the connect widget. A top-level window is its own GtkWindow.
AtkObject* atk_object_of(wxWindow& window) {
  // A frame or dialog is its GtkWindow; its connect widget is only the client area inside.
  GtkWidget* widget = window.IsTopLevel() ? window.GetHandle() : window.GetConnectWidget();
  if (!widget) widget = window.GetHandle();
  return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

bool wants_label_name(wxWindow& window) {
  // dynamic_cast, not wxDynamicCast: the macro first casts statically to the asked class, which is
  // undefined behaviour (and UBSan stops the program) for any window of another class.
  return dynamic_cast<wxTextCtrl*>(&window) || dynamic_cast<wxChoice*>(&window) ||
         dynamic_cast<wxComboBox*>(&window) || dynamic_cast<wxListBox*>(&window) ||
         dynamic_cast<wxListCtrl*>(&window) || dynamic_cast<wxSpinCtrl*>(&window) ||
         dynamic_cast<wxSlider*>(&window);
}

wxString label_words(const wxString& label) {
  wxString words = wxStaticText::RemoveMnemonics(label);
  words.Replace("\n", " ");
  words.Trim();
  if (words.EndsWith(":")) words.RemoveLast();
  return words.Trim();
}

void name_children(wxWindow& parent, const wxString& prefix) {
  wxString pending;  // the last label among the siblings so far
  for (wxWindow* child : parent.GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) {
      pending = label_words(label->GetLabel());
      if (!prefix.empty() && !pending.empty()) pending = prefix + " " + pending.Left(1).Lower() + pending.Mid(1);
      continue;
    }
    if (!wants_label_name(*child)) {
      name_children(*child, prefix);
      continue;
    }
    if (!pending.empty()) set_accessible_name(*child, pending.utf8_str());
    pending.clear();
  }
}

}  // namespace

void set_accessible_name(wxWindow& window, const char* name) {
  if (!name || !*name) return;
  if (AtkObject* object = atk_object_of(window)) atk_object_set_name(object, name);
}

void set_accessible_description(wxWindow& window, const char* description) {
  if (!description || !*description) return;
  if (AtkObject* object = atk_object_of(window)) atk_object_set_description(object, description);
}

void name_controls_from_labels(wxWindow& window, const char* prefix) {
  name_children(window, wxString::FromUTF8(prefix ? prefix : ""));
}
