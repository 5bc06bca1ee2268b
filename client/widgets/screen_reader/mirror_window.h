// The screen-reader mirror's window: a native read-only multi-line text control, which GTK
// exposes to assistive technology as a text object, holding the mirrored main output. Edits are
// made in the text buffer itself, so new text neither takes the keyboard nor moves a reader's
// caret; while the control does not have the keyboard its caret and view follow the newest line,
// so the keyboard arrives there. F6 or Escape hands the keyboard back.
#pragma once

#include <wx/textctrl.h>

#include <functional>

#include "client/widgets/screen_reader/mirror_text.h"

class wxKeyEvent;

class mirror_window : public wxTextCtrl {
 public:
  static constexpr const char* accessible_label = "Game output";

  mirror_window(wxWindow* parent, std::function<void()> leave);

  void apply(const mirror_edit& edit);
  // The height that shows this many lines of the control's font.
  int height_for_lines(int lines) const;

 private:
  void on_key_down(wxKeyEvent& event);

  std::function<void()> leave_;
};
