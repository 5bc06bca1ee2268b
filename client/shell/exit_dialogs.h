// The five confirmation dialogs asked before the program exits or disconnects while a character
// plays or is being created. They are modeless (the main timer keeps ticking while one is open),
// created hidden with the main window and hidden again, never destroyed, when answered.
#pragma once

#include <wx/dialog.h>

#include <functional>

class wxWindow;

// What the buttons do: command lines through the command entry, the program exit.
struct exit_dialog_actions {
  std::function<void(const char* text, int echo)> process_command_line;
  std::function<void()> system_shutdown_handler;
};

class krel_confirm_dialog : public wxDialog {
 public:
  struct button {
    int id;  // wxID_OK, wxID_NO or wxID_CANCEL
    const char* label;
  };
  krel_confirm_dialog(wxWindow* parent, const char* title, const char* text, std::initializer_list<button> buttons);
  // Centred over the main window; an open dialog is hidden first, so it comes back to the centre.
  void show_centred(wxWindow& over);

 protected:
  void on_button(int id, std::function<void()> action);
};

// "Disconnect Warning" while playing: log off with "recall" and "quit", or just disconnect.
class krel_disconnect_dialog : public krel_confirm_dialog {
 public:
  krel_disconnect_dialog(wxWindow* parent, const exit_dialog_actions& actions);
};
// "Disconnect Warning" while a new character is being created.
class krel_newbie_disconnect_dialog : public krel_confirm_dialog {
 public:
  krel_newbie_disconnect_dialog(wxWindow* parent, const exit_dialog_actions& actions);
};
// "Quit Brindlemark?" while a new character is being created.
class krel_newbie_quit_dialog : public krel_confirm_dialog {
 public:
  krel_newbie_quit_dialog(wxWindow* parent, const exit_dialog_actions& actions);
};
// "Logoff Warning": the close button while playing.
class krel_pgm_exit_dialog : public krel_confirm_dialog {
 public:
  krel_pgm_exit_dialog(wxWindow* parent, const exit_dialog_actions& actions);
};
// "Save and Leave Brindlemark?": "Save and &Quit" while playing.
class krel_save_quit_dialog : public krel_confirm_dialog {
 public:
  krel_save_quit_dialog(wxWindow* parent, const exit_dialog_actions& actions);
};

// The five, owned by the main window as its children.
struct exit_dialogs {
  krel_disconnect_dialog* disconnect = nullptr;
  krel_newbie_disconnect_dialog* newbie_disconnect = nullptr;
  krel_newbie_quit_dialog* newbie_quit = nullptr;
  krel_pgm_exit_dialog* program_exit = nullptr;
  krel_save_quit_dialog* save_quit = nullptr;
};
exit_dialogs create_exit_dialogs(wxWindow* parent, const exit_dialog_actions& actions);
