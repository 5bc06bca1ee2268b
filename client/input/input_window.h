// krel_input_window: the framed container at the bottom of the main window that holds the
// command line editor, and can flash its frame to draw the eye.
#pragma once

#include "client/input/command_line_editor.h"
#include "client/widget_base/embedded_window.h"

struct krel_timer;

class krel_input_window : public krel_embedded_window {
 public:
  krel_input_window(wxWindow* parent, wxWindowID id, editor_targets& targets);
  ~krel_input_window() override;

  tavik_command_line_editor& editor() { return *editor_; }
  void flash_frame();

  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void text_font_changed() override;

 private:
  static void on_flash(void* self, krel_timer* timer);

  tavik_command_line_editor* editor_;
  krel_timer* flash_ = nullptr;
  int flash_tick_ = -1;  // -1: the normal frame
};
