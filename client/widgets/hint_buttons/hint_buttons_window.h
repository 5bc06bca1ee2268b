// krel_hint_buttons: the column of twelve server-defined command buttons at the right edge of the
// main window. It is a layout object: the buttons are children of the main window, placed inside
// the panel's rectangle; the dispatch reaches it as the hint_buttons_sink.
#pragma once

#include <array>

#include "client/dispatch/dispatch_sinks.h"
#include "client/widget_base/embedded_window.h"
#include "client/widgets/hint_buttons/hint_buttons_model.h"
#include "client/widgets/hint_buttons/service_command_button.h"

class krel_hint_buttons : public krel_transparent_window, public hint_buttons_sink {
 public:
  krel_hint_buttons(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // hint_buttons_sink
  void setup_button(const char* name, const char* text) override;
  void reset_all() override;
  void flash_all() override;
  void show_disconnected_hints() override;

  const hint_buttons_model& model() const { return model_; }
  krel_service_command_button* button(int index) { return buttons_[static_cast<size_t>(index)]; }

 private:
  void apply_entry(int index);
  void apply_all();

  hint_buttons_model model_;
  std::array<krel_service_command_button*, hint_buttons_model::count> buttons_{};
};
