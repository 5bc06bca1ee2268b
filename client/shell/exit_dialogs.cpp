/*
 * Builds the confirmation dialogs shown when the player disconnects or exits the program. A shared
 * base lays out a message above a row of buttons, centres itself over a given window and hides
 * after each button it handles, while each subclass binds its buttons to actions from
 * exit_dialog_actions. Logging off sends the game's own commands as command lines, disconnecting
 * sends a client command, and quitting calls the supplied shutdown handler. create_exit_dialogs
 * makes all five with one parent; a dismissed dialog is hidden, not destroyed, so it can be shown
 * again.
 */
#include "client/shell/exit_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "client/widget_base/accessible_name.h"
#include "core/log.h"

namespace {

// The game's own logoff, sent twice in case the first "recall" is refused in a fight.
void send_logoff(const exit_dialog_actions& actions, const char* quit, int last_echo) {
  // The order is an empty line, recall, quit, recall, quit; only the last line may echo, as
  // last_echo says.
  actions.process_command_line("", 0);
  actions.process_command_line("recall", 0);
  actions.process_command_line(quit, 0);
  actions.process_command_line("recall", 0);
  actions.process_command_line(quit, last_echo);
}

void trace(const char* name) {
  if (debug_level > 1) log_printf("%s\n", name);
}

}  // namespace

krel_confirm_dialog::krel_confirm_dialog(wxWindow* parent, const char* title, const char* text,
                                         std::initializer_list<button> buttons)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The text gets a 10-pixel margin on every side, each button 5.
  column->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER | wxALL, 10);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (const button& b : buttons) row->Add(new wxButton(this, b.id, b.label), 0, wxALL, 5);
  column->Add(row, 0, wxALIGN_CENTER | wxBOTTOM, 5);
  SetSizerAndFit(column);
  // A screen reader says the question with the dialog's title, before the focused button.
  set_accessible_description(*this, text);
  // Cancel and the close box keep the toolkit's default: the dialog goes, nothing else happens.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
  // Hiding rather than destroying keeps the dialog for the next show_centred.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
}

void krel_confirm_dialog::show_centred(wxWindow& over) {
  wxRect main = over.GetRect();
  wxSize size = GetSize();
  // Hiding first lets an already shown dialog be moved and raised again.
  if (IsShown()) Hide();
  // Centres over the window: over at x 100 and 800 wide with a 300-wide dialog puts it at x 350; a
  // dialog larger than the window gets a position left of or above it.
  Move(main.x + (main.width - size.x) / 2, main.y + (main.height - size.y) / 2);
  Show();
  Raise();
}

void krel_confirm_dialog::on_button(int id, std::function<void()> action) {
  Bind(
      wxEVT_BUTTON,
      [this, action](wxCommandEvent&) {
        // The action runs before the dialog hides; an id with no button in the dialog never fires.
        action();
        Hide();
      },
      id);
}

krel_disconnect_dialog::krel_disconnect_dialog(wxWindow* parent, const exit_dialog_actions& actions)
    : krel_confirm_dialog(parent, "Disconnect Warning",
                          "You are currently connected to the game.\n\nIf possible, you should 'recall' and 'quit'\n"
                          "to log off your character instead of disconnecting.\nOtherwise, your character may be "
                          "stranded in\nthe game world without you controlling it.\n\nTo try to log off the game, "
                          "click the 'Logoff' button.\nIf you really just want to disconnect, click 'Disconnect'.",
                          {{wxID_OK, "&Logoff"}, {wxID_NO, "&Disconnect"}, {wxID_CANCEL, "&Cancel"}}) {
  on_button(wxID_NO, [actions] {
    trace("krel_disconnect_dialog::disconnect_handler()");
    // Sends the client's disconnect line without echo.
    actions.process_command_line("//disconnect", 0);
  });
  on_button(wxID_OK, [actions] {
    trace("krel_disconnect_dialog::logoff_handler()");
    // This dialog logs off with "quit" and echoes the last line; the program-exit and save-quit
    // dialogs use "quit -f" with no echo.
    send_logoff(actions, "quit", 1);
  });
}

krel_newbie_disconnect_dialog::krel_newbie_disconnect_dialog(wxWindow* parent, const exit_dialog_actions& actions)
    : krel_confirm_dialog(parent, "Disconnect Warning",
                          "If you disconnect now, your new character may be lost!\n\nAre you sure?",
                          {{wxID_OK, "&Disconnect"}, {wxID_CANCEL, "&Cancel"}}) {
  on_button(wxID_OK, [actions] {
    trace("krel_newbie_disconnect_dialog::disconnect_handler()");
    actions.process_command_line("//disconnect", 0);
  });
}

krel_newbie_quit_dialog::krel_newbie_quit_dialog(wxWindow* parent, const exit_dialog_actions& actions)
    : krel_confirm_dialog(parent, "Quit Brindlemark?",
                          "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\n"
                          "Are you sure?",
                          {{wxID_OK, "&Quit"}, {wxID_CANCEL, "&Cancel"}}) {
  on_button(wxID_OK, [actions] {
    trace("krel_newbie_quit_dialog::quit_handler()");
    actions.system_shutdown_handler();
  });
}

krel_pgm_exit_dialog::krel_pgm_exit_dialog(wxWindow* parent, const exit_dialog_actions& actions)
    : krel_confirm_dialog(parent, "Logoff Warning",
                          "You are currently connected to the game.\n\nLog off and save your character?",
                          {{wxID_OK, "&Logoff"}, {wxID_NO, "&Exit Program"}, {wxID_CANCEL, "&Cancel"}}) {
  on_button(wxID_NO, [actions] {
    trace("krel_pgm_exit_dialog::quit_handler()");
    actions.system_shutdown_handler();
  });
  on_button(wxID_OK, [actions] {
    trace("krel_pgm_exit_dialog::logoff_handler()");
    send_logoff(actions, "quit -f", 0);
  });
}

krel_save_quit_dialog::krel_save_quit_dialog(wxWindow* parent, const exit_dialog_actions& actions)
    : krel_confirm_dialog(parent, "Save and Leave Brindlemark?", "Log off and save your character?",
                          {{wxID_OK, "&Save and Quit"}, {wxID_CANCEL, "&Cancel"}}) {
  on_button(wxID_OK, [actions] {
    trace("krel_save_quit_dialog::logoff_handler()");
    send_logoff(actions, "quit -f", 0);
  });
}

exit_dialogs create_exit_dialogs(wxWindow* parent, const exit_dialog_actions& actions) {
  exit_dialogs d;
  // Each dialog is created hidden, with parent as its wx parent, and appears only through
  // show_centred.
  d.newbie_quit = new krel_newbie_quit_dialog(parent, actions);
  d.save_quit = new krel_save_quit_dialog(parent, actions);
  d.program_exit = new krel_pgm_exit_dialog(parent, actions);
  d.newbie_disconnect = new krel_newbie_disconnect_dialog(parent, actions);
  d.disconnect = new krel_disconnect_dialog(parent, actions);
  return d;
}
