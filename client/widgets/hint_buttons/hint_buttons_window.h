// krel_hint_buttons: the column of twelve server-defined command buttons at the right edge of the
// main window. It is a layout object: the buttons are children of the main window, placed inside
// the panel's rectangle; its part feeds it the dispatch's events.
#pragma once

#include <array>

#include "client/widget_base/embedded_window.h"
#include "client/widgets/hint_buttons/hint_buttons_model.h"
#include "client/widgets/service_command_button.h"

class krel_hint_buttons : public krel_transparent_window {
 public:
  krel_hint_buttons(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // name is "b" followed by the button number (and 't' for a tooltip); text label and command.
  void setup_button(const char* name, const char* text);
  // Every button hidden, empty, disabled.
  void reset_all();
  void flash_all();
  // "Connect" and "Quit" with their tool tips, while disconnected.
  void show_disconnected_hints();

  const hint_buttons_model& model() const { return model_; }
  krel_service_command_button* button(int index) { return buttons_[static_cast<size_t>(index)]; }

 private:
  void apply_entry(int index);
  void apply_all();

  hint_buttons_model model_;
  std::array<krel_service_command_button*, hint_buttons_model::count> buttons_{};
};
