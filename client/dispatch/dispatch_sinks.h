// What the dispatch of tagged items, key/value events and configuration commands reaches besides
// the event hub: the main window itself and its output display. The game text goes to a display
// (the main output or a popup's) and the dispatch needs its answers (dirty, top line), so it is
// an interface, not events. Until the main output is there, a stand-in drops the text and logs it
// at debug level 3, so nothing the server sends is lost unseen.
#pragma once

#include <cstring>

#include "client/dispatch/play_state.h"
#include "client/display/null_output_display.h"

// The main output window before it exists or after it is gone: text is dropped (and traced at
// level 3), never written to a window that is not there.
class dropped_output : public null_output_display {
 public:
  void write_ansi_text(const char* bytes, int length) override;
  void write_text(const char* text) override;
};

// The main window's own state and operations.
class dispatch_window {
 public:
  virtual ~dispatch_window() = default;
  virtual ::play_state play_state() = 0;
  virtual void set_play_state(::play_state state) = 0;
  virtual void set_title(const char* title) = 0;
  // layout_pending: the widgets are laid out at the next tick, then the status report follows.
  virtual void request_layout() = 0;
  virtual bool status_report_pending() = 0;
  virtual void clear_status_report_pending() = 0;
  // The single entry of every command line (echo 0: sent without local echo).
  virtual void process_command_line(const char* text, int echo) = 0;
  virtual void ring_bell() = 0;
  // The display of the server's window with that name, or null, for text the server diverts into
  // it. A question rather than an event: the dispatch keeps the answer as its output target. The
  // part that shows those windows offers the answer through the main window.
  virtual output_display* find_named_display(const char* /*name*/) { return nullptr; }
  // Whether a chat channel message is written into the main output as well (asked of the part
  // that shows the channels apart; always, without one).
  virtual bool channel_messages_in_main_output() { return true; }
};

// The windows the dispatch writes to directly. A null entry means the window is not there yet:
// the dispatch then writes to its logging stand-in.
struct dispatch_widgets {
  output_display* main_output = nullptr;
};
