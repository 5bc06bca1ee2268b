// The dispatch's view of the main window: the play state, the window title, whether the status
// report is due, the bell and the displays the server diverts text into.
// The main window owns one and builds its dispatch router on it.
#pragma once

#include <functional>

#include "client/dispatch/dispatch_sinks.h"

class main_window_services;
class channel_message_copy;
class named_displays;

class main_window_dispatch : public dispatch_window {
 public:
  // play_state_changed tells the parts.
  struct hooks {
    std::function<void(::play_state)> play_state_changed;
  };
  // window outlives this object.
  main_window_dispatch(main_window_services& window, hooks hooks);

  ::play_state play_state() override { return play_state_; }
  void set_play_state(::play_state state) override;
  void set_title(const char* title) override;
  void request_layout() override;
  bool status_report_pending() override { return status_report_pending_; }
  void clear_status_report_pending() override { status_report_pending_ = false; }
  // After a layout or a setting the server is told of: the report goes at the next tick.
  void request_status_report() { status_report_pending_ = true; }
  void process_command_line(const char* text, int echo) override;
  void ring_bell() override;
  output_display* find_named_display(const char* name) override;
  bool channel_messages_in_main_output() override;

  // What the part showing the server's windows offered; null withdraws it.
  void offer_named_displays(named_displays* answers) { named_displays_ = answers; }
  // What the part showing the chat channels apart offered; null withdraws it.
  void offer_channel_message_copy(channel_message_copy* answers) { channel_copy_ = answers; }

 private:
  main_window_services& window_;
  hooks hooks_;
  ::play_state play_state_ = ::play_state::disconnected;
  bool status_report_pending_ = false;
  named_displays* named_displays_ = nullptr;
  channel_message_copy* channel_copy_ = nullptr;
};
