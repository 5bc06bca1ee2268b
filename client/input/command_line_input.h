// krel_command_line_input: the rich text entry where the player types, with per-phase histories,
// hidden (password) mode, colours, paste handling and key routing. The behaviour lives in
// command_line_model; this class feeds it the toolkit's events and is its edit_line.
// tavik_command_line_editor supplies what the routed keys do.
#pragma once

#include <wx/font.h>
#include <wx/textctrl.h>

#include <string>

#include "client/input/command_line_model.h"

class krel_command_line_input : public wxTextCtrl, public edit_line {
 public:
  krel_command_line_input(wxWindow* parent, wxWindowID id, int history_capacity = 100);
  ~krel_command_line_input() override;

  void select_history(const char* name) { model_.select_history(name); }
  void hide_input();
  void show_input();
  bool is_hidden() const { return model_.is_hidden(); }
  void set_input_font(const wxFont& font);
  virtual void manual_clipboard_paste() {}
  void clear_input() { set_text(L""); }
  void set_pushthrough(bool on) { model_.pushthrough = on; }
  void set_keypad_walking(bool on) { model_.keypad_walking = on; }
  // The current list's entry, or null when it does not exist ("//history").
  const std::string* history_entry(int index) const {
    return model_.histories.current().entry(index);
  }
  command_line_model& model() { return model_; }

  // Called in this order after the toolkit's handling; each returns nonzero when it consumed the
  // event.
  virtual int wheel_lines(int /*count*/) { return 0; }
  virtual int send_line(const std::string& /*text*/) { return 0; }
  virtual int keypad_command(int /*code*/, bool /*repeat*/) { return 0; }
  virtual int control_key(const key_press& /*press*/) { return 0; }

  // edit_line
  std::wstring text() const override;
  void set_text(const std::wstring& text) override;
  long cursor() const override;
  void set_cursor(long position) override;
  bool has_selection() const override;
  bool whole_text_selected() const override;
  void select_all() override;
  void remove_selection() override;
  void insert_text(const std::wstring& text) override;

 protected:
  void apply_colors();

 private:
  class forwarder;
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnPaste(wxClipboardTextEvent& event);

  command_line_model model_;
  forwarder* forwarder_;
  wxColour foreground_{255, 255, 255};
  wxColour background_{0, 0, 0};
};

// Maps a toolkit key event to the command line's key description.
key_press key_press_from_event(const wxKeyEvent& event);
