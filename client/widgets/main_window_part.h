// main_window_part: one piece of the main window (a widget, the command line, the scrollback, the
// connection). The main window holds an ordered list of them and calls each in list order: create
// its windows, subscribe to the events it serves, say what it needs from the layout
// pass and take its rectangle, react to setting changes, do its per-tick work, store its geometry
// and let go of what it holds before the window goes. Every step but create is optional.
#pragma once

#include <string_view>
#include <vector>

#include "client/config/character_config_keys.h"
#include "client/dispatch/play_state.h"
#include "client/events/event_hub.h"

class character_config;
class command_scripts;
class dispatch_router;
class krel_client_system_config;
class krel_main_ansi_display;
class output_display;
class server_line_hook;
class shortcut_table;
class tavik_window_listener;
class TConfig;
class wxFrame;
class wxWindow;
struct krel_launch_options;
struct layout_parts;
struct layout_result;
struct layout_settings;

// Questions one part answers for the dispatch or for another part. They are not events: the
// asker needs the answer at once. The part offers its answers through the main window once it is
// created and withdraws them (null) when it is released.
// The displays the server names when it diverts its text into a window of its own.
class named_displays {
 public:
  virtual ~named_displays() = default;
  // The display of the window with that name, or null: where the server diverts text.
  virtual output_display* find_window_display(const char* name) = 0;
};
// Whether the chat channels' messages are written into the main output as well: the part that
// shows them apart answers from its settings.
class channel_message_copy {
 public:
  virtual ~channel_message_copy() = default;
  virtual bool in_main_output() = 0;
};
// The current channel tab, as the command line's keys reach it.
class channel_tab_keys {
 public:
  virtual ~channel_tab_keys() = default;
  // Whether the tab's display follows new text (the keys decide by it what a page key does).
  virtual bool follows_new_text() = 0;
  virtual void release_hold() = 0;
  virtual void clear_selection() = 0;
};

// What the main window offers its parts.
class main_window_services {
 public:
  virtual ~main_window_services() = default;
  virtual wxFrame& frame() = 0;
  virtual dispatch_router& router() = 0;
  // The character configuration the client runs with: where parts register their keys and read
  // and store their settings.
  virtual TConfig& config() = 0;
  // The installation's settings ("brindlemark.cfg"), with this run's command line overrides.
  virtual krel_client_system_config& system_config() = 0;
  // The command line's choices for this run.
  virtual const krel_launch_options& launch_options() = 0;
  // The single entry of every command line (echo 1: shown in the scrollback like a typed line).
  virtual void process_command_line(const char* text, int echo) = 0;
  // A line whose text came from the server (a hint button, a popup): sent to the server as game
  // input while connected, never run as one of the client's own commands.
  virtual void process_server_defined_line(const char* text, int echo) = 0;
  // After a click on one of the client's buttons: the keyboard goes back to the command line.
  virtual void transfer_focus_main(wxWindow* clicked) = 0;
  // A layout at the next tick, or at once.
  virtual void request_layout() = 0;
  virtual void layout_now() = 0;
  virtual play_state current_play_state() = 0;
  // The scrollback that fills the main window; null before its part created it. In layout 0
  // parts dock their windows into it.
  virtual krel_main_ansi_display* main_output_window() = 0;
  // Opens a web page at the next tick.
  virtual void open_url(const char* url) = 0;
  // Where a game-text window (popup display, channel tab) sends link clicks and middle-button
  // pastes: the main window opens the link and pastes into the command line.
  virtual tavik_window_listener* text_window_listener() { return nullptr; }
  // A line to the server without echo, only while connected (Control C and the like).
  virtual void send_to_server(const char* /*text*/) {}
  // Escape: stops a reconnect that is waiting; false when none was.
  virtual bool cancel_reconnect() { return false; }
  // The answers a part offers to others (see above); null withdraws them.
  virtual void offer_named_displays(named_displays* /*answers*/) {}
  virtual void offer_channel_tab(channel_tab_keys* /*answers*/) {}
  // What the part showing the channel tabs offered; null without one.
  virtual channel_tab_keys* channel_tab() { return nullptr; }
  virtual void offer_channel_message_copy(channel_message_copy* /*answers*/) {}
  // The answer offered; without one, channel messages are always in the main output.
  virtual bool channel_messages_in_main_output() { return true; }
  // The scripts offer their aliases and commands to the command entry and their triggers to the
  // main output's line filter; null withdraws them.
  virtual void offer_scripts(command_scripts* /*commands*/, server_line_hook* /*lines*/) {}
  // A command the scripts have expanded already: run as if typed, without alias expansion.
  virtual void process_expanded_line(const char* /*text*/, int /*echo*/) {}
  // The keys parts claim for themselves, which the command line tries before its own; a part
  // keeps the registration tokens and lets them go on release. Null in a window without one.
  virtual shortcut_table* shortcuts() { return nullptr; }
};

class main_window_part {
 public:
  virtual ~main_window_part() = default;

  // Before the installation's file is read: the settings this part keeps there.
  virtual void register_system_settings(krel_client_system_config& /*system*/) {}
  // Creates the part's windows as children of window.frame(); called once, in list order.
  virtual void create(main_window_services& window) = 0;
  // Subscribes to the events this part serves, keeping the tokens in `subscriptions`.
  virtual void attach(event_hub& /*events*/) {}
  // Before the window goes: every subscription ends, so no event reaches a destroyed window.
  void detach() { subscriptions.clear(); }
  // Sets the dispatch's pointer to what this part serves, for the main output window, which the
  // dispatch writes the game text into directly (router.widgets.main_output = ...).
  virtual void register_sinks(dispatch_router& /*router*/) {}
  // Before the window goes: clears those pointers again, so nothing reaches a destroyed window.
  virtual void unregister_sinks(dispatch_router& /*router*/) {}

  // Layout: add the part's requests to parts, from its own settings and sizes, keeping the index
  // layout_parts::add gives each; then apply the rectangles the pass computed (layout_result::of).
  virtual void describe_for_layout(layout_parts& /*parts*/) {}
  virtual void apply_layout(const layout_result& /*result*/) {}
  // Layout and docking changes: choose the parent window (main window, scrollback or own frame).
  virtual void arrange_for_layout(const layout_settings& /*settings*/) {}

  // One setting changed in the current character configuration; or all of them (character switch).
  virtual void setting_changed(character_config_key /*key*/, const character_config& /*config*/) {}
  // The same for a key some part registered, by its file element.
  virtual void registered_key_changed(std::string_view /*element*/, const character_config& /*config*/) {}
  virtual void apply_all_settings(const character_config& /*config*/) {}
  virtual void play_state_changed(play_state /*state*/) {}

  // Once, after every part is created and the timers run: start audio, the start-up connection.
  virtual void start() {}
  // Each main-timer tick, after the network pass and the animation timers.
  virtual void after_main_loop() {}
  // Save timer and exit: positions and sizes into the character configuration.
  virtual void store_geometry() {}
  // Exit, before the main window is destroyed: stop sound, close windows, drop connections.
  virtual void release() {}

 protected:
  std::vector<event_hub::subscription> subscriptions;
};
