// krel_direction_buttons: the eleven movement buttons above the hint column. A layout object: the
// buttons are children of the main window placed inside the panel's rectangle; the dispatch
// reaches it as the direction_buttons_sink ("dirs" lights the exits).
#pragma once

#include <array>

#include "client/dispatch/dispatch_sinks.h"
#include "client/widget_base/embedded_window.h"
#include "client/widgets/direction_buttons/direction_buttons_model.h"
#include "client/widgets/hint_buttons/service_command_button.h"

class krel_direction_buttons : public krel_transparent_window, public direction_buttons_sink {
 public:
  krel_direction_buttons(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // direction_buttons_sink: show(int) comes from the sink (the main window on disconnect).
  void show(int on) override { set_shown(on != 0); }
  void enable_all() override;
  void disable_all() override;
  void set_exits(int mask) override;

  krel_service_command_button* button(int index) { return buttons_[static_cast<size_t>(index)]; }

 private:
  std::array<krel_service_command_button*, direction_button_count> buttons_{};
};
