// dispatch_router: the main window's routing of the server's side data. Tagged items from the
// text stream, key/value events and the server's configuration commands go out as events on its
// hub, or as command words to the part that registered them; the client status report tells the
// server the current display settings. The router also holds the output target, the display
// that parsed game text goes to.
//
// Engine code: it reaches the widgets only through its event hub, the main window and its output
// through the interfaces of dispatch_sinks.h, and the character configuration through the TConfig
// its owner gives it.
#pragma once

#include "client/dispatch/dispatch_experience.h"
#include "client/dispatch/dispatch_sinks.h"
#include "client/events/event_hub.h"
#include "client/events/events.h"

class krel_string_buffer;
class TConfig;

class dispatch_router {
 public:
  dispatch_router(dispatch_window& window, TConfig& config);

  // The main window's parts set their entries when they are created and clear them before they
  // go; an entry left null reaches the logging stand-in.
  dispatch_widgets widgets;

  // Where dispatch publishes what the server sent; the parts subscribe when they are attached.
  event_hub& events() { return events_; }
  // The experience figures as the server last sent them (cleared on disconnect).
  const experience_figures& experience() const { return experience_; }

  void process_tagged_data(const char* name, const char* data, int length);
  // value is null (or empty) when the event carries no text.
  void process_rx_kv_pair(const char* key, const char* value, int number);
  void config_cmd_process(const char* command);
  // Clears status_report_pending and sends the "tvkstatus" line without local echo.
  void send_status_report();
  // The main timer's step: the report goes once after a layout, and only while playing.
  void send_status_report_if_due();
  // The "tvkstatus" line for the current settings of config.
  static void build_status_report(const TConfig& config, krel_string_buffer& line);

  output_display& output_target() { return diverted_ ? *diverted_ : main_output(); }
  bool output_diverted() const { return diverted_ != nullptr; }
  // Back to the main output window without touching the diverted display: for when the server's
  // windows are destroyed (disconnect, exit), so no text is ever written to a display that is gone.
  void reset_output_target() { diverted_ = nullptr; }
  // Disconnect and exit: the server's popup windows go, and the output target never points at a
  // display that is gone.
  void close_popup_windows() {
    reset_output_target();
    events_.publish(popup_windows_closed_event{});
  }

  // Around every parse call: the main display and the channel displays repaint once per batch.
  void begin_text_batch();
  void end_text_batch();

  dispatch_window& window() { return window_; }
  // The character configuration the dispatch reads and changes (login, server commands).
  TConfig& config() { return config_; }
  // The main output window itself, whatever the output target (channel messages go there).
  output_display& main_output() { return widgets.main_output ? *widgets.main_output : stand_ins_.main_output; }

 private:
  // Tagged items.
  void process_exp_figures(const char* data);
  void process_icon_flags(const char* data);
  void divert_to_popup(const char* name, bool clear);
  void end_append();
  void end_divert();
  // Key/value events.
  void process_login(const char* value);
  void process_dirs(const char* value, int number);
  void process_event(const char* value);

  dispatch_window& window_;
  TConfig& config_;
  event_hub events_;
  event_hub::subscription clear_experience_on_disconnect_;
  experience_figures experience_;
  // The popup display that text is diverted to; null: the main output window.
  output_display* diverted_ = nullptr;

  struct {
    dropped_output main_output;
  } stand_ins_;
};
