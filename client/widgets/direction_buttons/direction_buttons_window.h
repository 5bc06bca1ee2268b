// krel_direction_buttons: the eleven movement buttons above the hint column. A layout object: the
// buttons are children of the main window placed inside the panel's rectangle; the dispatch
// reaches it through events ("dirs" lights the exits).
#pragma once

#include <array>
#include <vector>

#include "client/events/event_hub.h"
#include "client/widget_base/embedded_window.h"
#include "client/widgets/direction_buttons/direction_buttons_model.h"
#include "client/widgets/service_command_button.h"

class krel_direction_buttons : public krel_transparent_window {
 public:
  krel_direction_buttons(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // Exits, "dirs on/off" and the hiding on disconnect, as events.
  void attach_events(event_hub& events, std::vector<event_hub::subscription>& into);
  void show(int on) { set_shown(on != 0); }
  void enable_all();
  void disable_all();
  // Exit mask as exits_event carries it.
  void set_exits(int mask);

  krel_service_command_button* button(int index) { return buttons_[static_cast<size_t>(index)]; }

 private:
  // Where the server's "direction_buttons" word sets the buttons' switch.
  TConfig& config_;
  std::array<krel_service_command_button*, direction_button_count> buttons_{};
};
