// Buttons drawn from five pre-rendered pictures: krel_image_button (states and mouse),
// krel_button (label and theme pictures), tavik_button (frame flash), krel_command_button (sends
// its command through the main window's command entry).
#pragma once

#include <wx/timer.h>

#include <functional>
#include <string>

#include "client/widget_base/button_themes.h"
#include "client/widget_base/embedded_window.h"

wxDECLARE_EVENT(KREL_BUTTON_CLICKED, wxCommandEvent);

class krel_image_button : public krel_embedded_window {
 public:
  enum { state_normal = 0, state_on = 1, state_disabled = 2 };

  krel_image_button(wxWindow* parent, wxWindowID id = wxID_ANY);
  void set_enabled(bool enabled);
  void set_state(int state);
  int state() const { return state_; }
  bool hover() const { return hover_; }
  bool toggle = false;
  krel_bitmap picture[5];
  bool has_normal_hover = false;
  bool has_on_hover = false;

  void render(krel_bitmap& bitmap) override;
  virtual void clicked();
  // Mouse input, also called directly by tests.
  void mouse_enter();
  void mouse_leave();
  void mouse_down(bool left);
  void mouse_up(bool left);

 protected:
  int state_ = state_normal;
  bool hover_ = false;
};

class krel_button : public krel_image_button {
 public:
  krel_button(wxWindow* parent, wxWindowID id = wxID_ANY);
  void set_label(const char* text);
  void set_lit(bool lit);
  const std::string& label() const { return label_; }
  virtual void rebuild_pictures();
  void resized(int recreated) override;
  void button_theme_changed() override { rebuild_pictures(); }
  void button_font_changed() override { rebuild_pictures(); }

 protected:
  std::string label_;
  bool lit_ = true;
};

class tavik_button : public krel_button {
 public:
  tavik_button(wxWindow* parent, wxWindowID id = wxID_ANY);
  void flash();
  int flash_state() const { return flash_; }
  void render(krel_bitmap& bitmap) override;

 private:
  void OnFlashTimer(wxTimerEvent& event);
  int flash_ = 0;
  int flash_count_ = 0;
  wxTimer flash_timer_;
};

// Where a command button's click goes: the command entry, then the keyboard back to the command
// line. The main window's parts implement it; a button without one only draws its click.
class command_button_target {
 public:
  virtual ~command_button_target() = default;
  virtual void run_button_command(const char* command) = 0;
  virtual void button_clicked(wxWindow* button) = 0;
};

class krel_command_button : public tavik_button {
 public:
  krel_command_button(wxWindow* parent, wxWindowID id = wxID_ANY);
  void setup_command_button(const char* label, const char* command, bool enabled);
  void reset_command_button();
  void clicked() override;
  const std::string& command() const { return command_; }

  void set_target(command_button_target* target) { target_ = target; }

 private:
  std::string command_;
  command_button_target* target_ = nullptr;
};
