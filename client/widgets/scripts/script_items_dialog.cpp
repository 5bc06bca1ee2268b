/*
 * A modal dialog that shows aliases, triggers and timers in three sections, each with its fields,
 * five buttons and a list, all over one script_items_editor that holds a copy of the items.
 * Choosing a row copies that entry into the fields. Add, Change and OK read the fields back and
 * pass them to editor_.replace, which either keeps them or returns a reason that is shown in red
 * under the sections. After every change the section's list is rebuilt from editor_.rows and its
 * fields refilled, so the controls mirror the editor and keep no state of their own.
 * edit_script_items returns the editor's items only when the dialog ends with OK.
 */
#include "client/widgets/scripts/script_items_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "client/widget_base/accessible_name.h"
#include "client/widgets/scripts/items/script_items_editor.h"
#include "core/log.h"

namespace {

// Both directions use UTF-8, so text outside ASCII reaches the editor and comes back as UTF-8
// bytes.
wxString from_ascii(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }
std::string to_text(const wxString& text) { return std::string(text.utf8_str()); }

// One list with its fields and buttons. A field a kind does not use stays null.
struct section {
  script_item_kind kind;
  // Lower case and singular; it goes into refusal messages and, capitalised, into accessible
  // names.
  const char* name;  // "alias", for messages
  wxTextCtrl* pattern = nullptr;
  wxTextCtrl* seconds = nullptr;
  wxTextCtrl* commands = nullptr;
  wxCheckBox* plain = nullptr;
  wxCheckBox* gag = nullptr;
  wxTextCtrl* colour = nullptr;
  wxTextCtrl* sound = nullptr;
  wxCheckBox* repeating = nullptr;
  wxButton* add = nullptr;
  wxButton* change = nullptr;
  wxButton* remove = nullptr;
  wxButton* up = nullptr;
  wxButton* down = nullptr;
  wxListBox* list = nullptr;
  // For aliases and triggers this is the pattern, for timers the seconds; Alt+digit, a refused
  // entry and a finished Add put focus here.
  wxWindow* first_field() const { return pattern ? pattern : seconds; }
};

class script_items_dialog : public wxDialog {
 public:
  script_items_dialog(wxWindow* parent, const script_items& items)
      : wxDialog(parent, wxID_ANY, "Aliases and Triggers", wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        editor_(items) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Kinds are set before build runs because build picks its controls by s.kind. The handlers
    // capture &s, which stays valid because sections_ is a fixed member array.
    sections_[0].kind = script_item_kind::alias;
    sections_[0].name = "alias";
    sections_[1].kind = script_item_kind::trigger;
    sections_[1].name = "trigger";
    sections_[2].kind = script_item_kind::timer;
    sections_[2].name = "timer";
    top->Add(build(sections_[0], "Aliases (Alt+1): a typed line the pattern matches becomes the commands ($1 is the "
                                 "first group)"),
             1, wxEXPAND | wxALL, 6);
    top->Add(build(sections_[1], "Triggers (Alt+2): a line from the game that matches runs the commands"), 1,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    top->Add(build(sections_[2], "Timers (Alt+3): the commands run after the seconds, once or again and again"), 1,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    // Stays empty until store refuses an entry.
    message_ = new wxStaticText(this, wxID_ANY, "");
    message_->SetForegroundColour(wxColour(176, 0, 0));
    top->Add(message_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    // Each Alt+digit gets a fresh id bound to a menu event that focuses section i's first field;
    // for example, i = 1 gives Alt+2, which focuses the trigger pattern.
    wxAcceleratorEntry keys[3];
    for (int i = 0; i < 3; ++i) {
      const int id = wxWindow::NewControlId();
      keys[i].Set(wxACCEL_ALT, '1' + i, id);
      Bind(wxEVT_MENU, [this, i](wxCommandEvent&) { sections_[i].first_field()->SetFocus(); }, id);
    }
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    Bind(wxEVT_BUTTON, &script_items_dialog::on_ok, this, wxID_OK);
    // Fills every list with nothing selected, which leaves the fields empty and Change, Remove, Up
    // and Down disabled.
    for (auto& s : sections_) refresh(s, wxNOT_FOUND);
    sections_[0].first_field()->SetFocus();
  }

  const script_items& items() const { return editor_.items(); }

 private:
  wxSizer* build(section& s, const char* title) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    wxWindow* parent = box->GetStaticBox();
    // Two columns, label then control, with column 1 growing so the pattern and commands widen
    // with the dialog.
    auto* fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1, 1);
    auto label = [&](const char* text) {
      fields->Add(new wxStaticText(parent, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    // Made in the order Tab walks them: the fields, the buttons, then the list.
    if (s.kind == script_item_kind::timer) {
      label("Seconds:");
      s.seconds = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(100, -1));
      fields->Add(s.seconds, 0);
    } else {
      label("Pattern:");
      s.pattern = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1));
      fields->Add(s.pattern, 1, wxEXPAND);
    }
    label("Commands\n(one a line):");
    s.commands = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(300, 54), wxTE_MULTILINE);
    // Tab moves on to the next field, as in every other field of the dialog.
    s.commands->Bind(wxEVT_KEY_DOWN, [commands = s.commands](wxKeyEvent& event) {
      // Ctrl+Tab and every other key are passed on to the multiline control; a plain Tab or
      // Shift+Tab moves focus instead of inserting a tab.
      if (event.GetKeyCode() != WXK_TAB || event.ControlDown()) {
        event.Skip();
        return;
      }
      commands->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    });
    fields->Add(s.commands, 1, wxEXPAND);
    if (s.kind == script_item_kind::trigger) {
      // The empty label cell keeps the check boxes in the control column.
      fields->AddSpacer(0);
      auto* checks = new wxBoxSizer(wxHORIZONTAL);
      s.plain = new wxCheckBox(parent, wxID_ANY, "Plain text, not a pattern");
      s.gag = new wxCheckBox(parent, wxID_ANY, "Hide the line");
      checks->Add(s.plain, 0, wxRIGHT, 12);
      checks->Add(s.gag, 0);
      fields->Add(checks, 0);
      label("Colour:");
      auto* extras = new wxBoxSizer(wxHORIZONTAL);
      s.colour = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(100, -1));
      s.colour->SetHint("red, #ff8000");
      extras->Add(s.colour, 0, wxRIGHT, 12);
      extras->Add(new wxStaticText(parent, wxID_ANY, "Sound:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
      s.sound = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(120, -1));
      extras->Add(s.sound, 0);
      fields->Add(extras, 0);
    }
    if (s.kind == script_item_kind::timer) {
      fields->AddSpacer(0);
      s.repeating = new wxCheckBox(parent, wxID_ANY, "Again and again");
      // Matches the default of script_item_fields; show_fields sets it again from the editor in
      // any case.
      s.repeating->SetValue(true);
      fields->Add(s.repeating, 0);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    s.add = new wxButton(parent, wxID_ANY, "Add");
    s.change = new wxButton(parent, wxID_ANY, "Change");
    s.remove = new wxButton(parent, wxID_ANY, "Remove");
    s.up = new wxButton(parent, wxID_ANY, "Up");
    s.down = new wxButton(parent, wxID_ANY, "Down");
    for (wxButton* b : {s.add, s.change, s.remove, s.up, s.down}) buttons->Add(b, 0, wxRIGHT, 4);
    s.list = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxSize(380, 90));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(fields, 1, wxEXPAND);
    left->Add(buttons, 0, wxTOP, 6);
    row->Add(left, 1, wxEXPAND | wxRIGHT, 8);
    row->Add(s.list, 1, wxEXPAND);
    box->Add(row, 1, wxEXPAND | wxALL, 4);
    // Runs after every control exists, so each one can be given its name.
    give_accessible_names(s, *parent);

    // A cleared selection arrives as wxNOT_FOUND, which show_fields turns into empty fields.
    s.list->Bind(wxEVT_LISTBOX, [this, &s](wxCommandEvent&) { show_fields(s, s.list->GetSelection()); });
    // An index equal to count() lies past the end, which store treats as adding a new entry.
    s.add->Bind(wxEVT_BUTTON, [this, &s](wxCommandEvent&) { store(s, editor_.count(s.kind)); });
    s.change->Bind(wxEVT_BUTTON, [this, &s](wxCommandEvent&) {
      if (s.list->GetSelection() != wxNOT_FOUND) store(s, static_cast<size_t>(s.list->GetSelection()));
    });
    s.remove->Bind(wxEVT_BUTTON, [this, &s](wxCommandEvent&) {
      if (s.list->GetSelection() == wxNOT_FOUND) return;
      editor_.remove(s.kind, static_cast<size_t>(s.list->GetSelection()));
      // Nothing is selected after removal, so the fields are cleared for a new entry.
      refresh(s, wxNOT_FOUND);
    });
    for (wxButton* b : {s.up, s.down}) {
      const int delta = b == s.up ? -1 : 1;
      b->Bind(wxEVT_BUTTON, [this, &s, delta](wxCommandEvent&) {
        const int at = s.list->GetSelection();
        // The selection follows the moved entry: Up on row 2 moves it to row 1 and selects row 1.
        // At either end move returns false and nothing is redrawn.
        if (at != wxNOT_FOUND && editor_.move(s.kind, static_cast<size_t>(at), delta)) refresh(s, at + delta);
      });
    }
    return box;
  }

  // Three groups hold the same fields and buttons; each name says which group it belongs to.
  static void give_accessible_names(section& s, wxWindow& group) {
    wxString word = wxString::FromUTF8(s.name);
    // "alias" becomes "Alias", and the list is then named "Aliases", "Triggers" or "Timers".
    word[0] = wxToupper(word[0]);
    name_controls_from_labels(group, word.utf8_str());
    set_accessible_name(*s.list, (word + (s.kind == script_item_kind::alias ? "es" : "s")).utf8_str());
    const struct {
      wxButton* button;
      const char* verb;
      const char* direction;
    } buttons[] = {{s.add, "Add", ""},
                   {s.change, "Change", ""},
                   {s.remove, "Remove", ""},
                   {s.up, "Move", " up"},
                   {s.down, "Move", " down"}};
    for (const auto& b : buttons) {
      // For example "Add alias" or "Move trigger up", so a screen reader can tell apart the same
      // buttons in the three groups.
      set_accessible_name(*b.button, (wxString(b.verb) + " " + wxString::FromUTF8(s.name) + b.direction).utf8_str());
    }
  }

  // Controls a kind lacks are null and leave the struct's defaults, so an alias is read with plain
  // false and repeating true.
  script_item_fields read_fields(const section& s) const {
    script_item_fields f;
    if (s.pattern) f.pattern = to_text(s.pattern->GetValue());
    if (s.seconds) f.seconds = to_text(s.seconds->GetValue());
    f.commands = to_text(s.commands->GetValue());
    if (s.plain) f.plain = s.plain->GetValue();
    if (s.gag) f.gag = s.gag->GetValue();
    if (s.colour) f.colour = to_text(s.colour->GetValue());
    if (s.sound) f.sound = to_text(s.sound->GetValue());
    if (s.repeating) f.repeating = s.repeating->GetValue();
    return f;
  }

  // wxNOT_FOUND asks the editor for the entry at count(), which gives empty fields. ChangeValue
  // fills the text controls without sending text-change events.
  void show_fields(section& s, int index) {
    const script_item_fields f =
        editor_.fields(s.kind, index == wxNOT_FOUND ? editor_.count(s.kind) : static_cast<size_t>(index));
    if (s.pattern) s.pattern->ChangeValue(from_ascii(f.pattern));
    if (s.seconds) s.seconds->ChangeValue(from_ascii(f.seconds));
    s.commands->ChangeValue(from_ascii(f.commands));
    if (s.plain) s.plain->SetValue(f.plain);
    if (s.gag) s.gag->SetValue(f.gag);
    if (s.colour) s.colour->ChangeValue(from_ascii(f.colour));
    if (s.sound) s.sound->ChangeValue(from_ascii(f.sound));
    if (s.repeating) s.repeating->SetValue(f.repeating);
    const bool selected = index != wxNOT_FOUND;
    // These four buttons act on the selected row, so they are enabled only while one exists.
    for (wxButton* b : {s.change, s.remove, s.up, s.down}) b->Enable(selected);
  }

  // The list again, with the entry at index selected (none: empty fields for a new entry).
  void refresh(section& s, int index) {
    s.list->Clear();
    for (const auto& row : editor_.rows(s.kind)) s.list->Append(from_ascii(row));
    // An index past the new end, such as the old last row after a removal, falls back to no
    // selection.
    if (index != wxNOT_FOUND && index < static_cast<int>(s.list->GetCount())) s.list->SetSelection(index);
    else index = wxNOT_FOUND;
    show_fields(s, index);
  }

  // The fields as the entry at index (a new one at the end); false, with the reason shown, when
  // they are refused.
  bool store(section& s, size_t index) {
    // This must be decided before replace, because a successful add raises count().
    const bool adding = index >= editor_.count(s.kind);
    const std::string reason = editor_.replace(s.kind, index, read_fields(s));
    if (!reason.empty()) {
      // For example "This timer is refused: " followed by the editor's reason.
      const std::string message = "This " + std::string(s.name) + " is refused: " + reason;
      if (debug_level > 1) log_printf("Aliases and Triggers: %s\n", message.c_str());
      message_->SetLabel(from_ascii(message));
      // Lays the dialog out again so the label has room for its new text.
      Layout();
      s.first_field()->SetFocus();
      return false;
    }
    message_->SetLabel("");
    if (adding) {
      // After an add the fields are emptied for the next entry; after a change the edited entry
      // stays selected.
      refresh(s, wxNOT_FOUND);
      s.first_field()->SetFocus();
    } else {
      refresh(s, static_cast<int>(index));
    }
    return true;
  }

  // Fields that differ from the selected entry (or hold a new one) are what the player means:
  // OK keeps them as if Add or Change had been pressed, and stays open when one is refused.
  void on_ok(wxCommandEvent& event) {
    for (auto& s : sections_) {
      // Each section is checked in turn, so edits in the fields of every section are kept, not
      // only those of the last one used.
      const int at = s.list->GetSelection();
      const size_t index = at == wxNOT_FOUND ? editor_.count(s.kind) : static_cast<size_t>(at);
      script_item_fields typed = read_fields(s);
      script_item_fields shown = editor_.fields(s.kind, index);
      // Counts as empty from the pattern, seconds and commands alone, so a new trigger with only a
      // colour typed is not stored.
      const bool empty_new = at == wxNOT_FOUND && typed.pattern.empty() && typed.seconds.empty() &&
                             typed.commands.empty();
      // same compares every field, so a selected entry left unedited is not stored again.
      if (empty_new || same(typed, shown)) continue;
      // Returning without Skip keeps the dialog open with the reason shown; sections stored before
      // this one keep their changes.
      if (!store(s, index)) return;
    }
    // Lets the default OK handling end the dialog with wxID_OK.
    event.Skip();
  }

  static bool same(const script_item_fields& a, const script_item_fields& b) {
    return a.pattern == b.pattern && a.seconds == b.seconds && a.commands == b.commands && a.plain == b.plain &&
           a.gag == b.gag && a.colour == b.colour && a.sound == b.sound && a.repeating == b.repeating;
  }

  // The dialog's own copy; the caller sees the changes only through items() after OK.
  script_items_editor editor_;
  section sections_[3];
  wxStaticText* message_ = nullptr;
};

}  // namespace

std::optional<script_items> edit_script_items(wxWindow* parent, const script_items& items) {
  script_items_dialog dialog(parent, items);
  // Cancel or closing the window discards every change made in the editor.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.items();
}
