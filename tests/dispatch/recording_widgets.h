// Recording stand-ins for every window the dispatch reaches and every widget that subscribes to
// its events. All of them write to one journal, so a test sees the calls of one event in their
// order across widgets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/shell/command_line_part.h"
#include "client/shell/main_output_part.h"
#include "client/widgets/automap/automap_part.h"
#include "client/widgets/channel_window/channel_window_keys.h"
#include "client/widgets/direction_buttons/direction_buttons_part.h"
#include "client/widgets/fkey_buttons/fkey_buttons_part.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widgets/hint_buttons/hint_buttons_part.h"
#include "client/widgets/popups/popups_part.h"
#include "client/widgets/status_bar/status_bar_keys.h"
#include "client/widgets/status_display/status_display_part.h"
#include "core/log.h"
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

using journal_t = std::vector<std::string>;

// Turns a null C string into the literal "(null)", so journal entries and stored text never build
// a std::string from a null pointer.
inline std::string text_of(const char* text) { return text ? text : "(null)"; }

// Journals each output_display call as "<name>.<call>"; the name tells the main window ("main")
// from a popup ("popup") when both write to the same journal.
class recording_display : public output_display {
 public:
  recording_display(journal_t& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  // Copies exactly length bytes, so the text need not end in a terminator; it adds them to written
  // and sets the dirty flag that is_dirty reports until clear_dirty.
  void write_ansi_text(const char* bytes, int length) override {
    written += std::string(bytes, static_cast<size_t>(length));
    dirty_ = true;
    note("write(" + std::string(bytes, static_cast<size_t>(length)) + ")");
  }
  // Unlike write_ansi_text, this appends to written without setting the dirty flag.
  void write_text(const char* text) override {
    written += text_of(text);
    note("write_text(" + text_of(text) + ")");
  }
  void set_ansi_codes(int bright, int color) override {
    note("set_ansi_codes(" + std::to_string(bright) + "," + std::to_string(color) + ")");
  }
  void follow_view() override { note("follow_view"); }
  void debug_fill() override { note("debug_fill"); }
  void set_linewrap(int on) override { note("set_linewrap(" + std::to_string(on) + ")"); }
  void reset_colors() override { note("reset_colors"); }
  void refresh_display() override { note("refresh_display"); }
  void scroll_to_end() override { note("scroll_to_end"); }
  // Reports the public field top, preset to 17, so a test can see what the caller does with the
  // line it gets back.
  int top_line() override {
    note("top_line");
    return top;
  }
  void set_top_line(int line) override { note("set_top_line(" + std::to_string(line) + ")"); }
  void suspend_updates() override { note("suspend_updates"); }
  void resume_updates() override { note("resume_updates"); }
  // Empties written as well as journalling, so written only ever holds the text since the last
  // clear.
  void clear_all() override {
    written.clear();
    note("clear_all");
  }
  void parse_colorflash(const char* arguments) override { note("parse_colorflash(" + text_of(arguments) + ")"); }
  void flash_border() override { note("flash_border"); }
  // Neither reading nor clearing the dirty flag is journalled, so polling it leaves the expected
  // journal unchanged.
  bool is_dirty() override { return dirty_; }
  void clear_dirty() override { dirty_ = false; }

  // Everything passed to write_ansi_text or write_text since the last clear_all.
  std::string written;
  int top = 17;

 private:
  // Prefixes the display's name and a dot, e.g. "main.flash_border".
  void note(const std::string& call) { journal_.push_back(name_ + "." + call); }
  journal_t& journal_;
  std::string name_;
  bool dirty_ = false;
};

// The command line as a subscriber of the router's events.
class recording_command_line {
 public:
  explicit recording_command_line(journal_t& journal) : journal_(journal) {}
  // Each handler captures this; the returned subscriptions are kept in tokens, and the word test
  // that clears words shows that dropping a subscription ends its handling.
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<input_hidden_event>([this](const input_hidden_event& e) {
      // One event type carries both states: hidden true journals hide_input, false show_input.
      journal_.push_back(e.hidden ? "input.hide_input" : "input.show_input");
    }));
    tokens.push_back(hub.subscribe<input_history_event>([this](const input_history_event& e) {
      journal_.push_back("input.select_history(" + text_of(e.name) + ")");
    }));
    tokens.push_back(hub.subscribe<pushthrough_event>([this](const pushthrough_event& e) {
      // The flag is journalled as a number, e.g. "input.set_pushthrough(1)" after a login with
      // pushthrough set.
      journal_.push_back("input.set_pushthrough(" + std::to_string(e.on) + ")");
    }));
  }
  // Reached only through the input_window word's flash callback that the fixture wires up, not
  // through an event.
  void flash_frame() { journal_.push_back("input.flash_frame"); }

 private:
  journal_t& journal_;
  std::vector<event_hub::subscription> tokens;
};

// Keeps play state, title, the pending-report flag and forwarded commands in public fields for
// assertions; setters are journalled as "window.<call>", getters are not.
class recording_window : public dispatch_window {
 public:
  recording_window(journal_t& journal, TConfig& config) : journal_(journal), config_(config) {}
  ::play_state play_state() override { return static_cast<::play_state>(state); }
  // Stores the numeric form from play_state_number, which play_state() casts back; the kv tests
  // expect 1 for a new character, 2 after login and 3 on logoff.
  void set_play_state(::play_state value) override {
    state = play_state_number(value);
    journal_.push_back("window.set_play_state(" + std::to_string(state) + ")");
  }
  void set_title(const char* text) override {
    title = text_of(text);
    journal_.push_back("window.set_title(" + title + ")");
  }
  void request_layout() override { journal_.push_back("window.request_layout"); }
  // Answers from report_pending without journalling; only the clear is journalled.
  bool status_report_pending() override { return report_pending; }
  void clear_status_report_pending() override {
    report_pending = false;
    journal_.push_back("window.clear_status_report_pending");
  }
  // Each forwarded command line is kept in sent in arrival order, with null text kept as "(null)".
  void process_command_line(const char* text, int echo) override {
    sent.push_back(text_of(text));
    journal_.push_back("window.process_command_line(" + text_of(text) + "," + std::to_string(echo) + ")");
  }
  void ring_bell() override { journal_.push_back("window.ring_bell"); }
  // What the map's part does for the "automap" word.
  void set_map_display(int on) {
    // Writes automap_display into the shared configuration before journalling, so the command
    // tests see both the setting and the call.
    config_.set("automap_display", on);
    journal_.push_back("window.set_map_display(" + std::to_string(on) + ")");
  }
  // Delegates to find_popup when it is set; the fixture wires it to recording_popups, so only
  // "inventory" resolves, and only once a popup display has been assigned.
  output_display* find_named_display(const char* name) override { return find_popup ? find_popup(name) : nullptr; }

  // The popups' answer, as the main window asks the part that offered it.
  std::function<output_display*(const char*)> find_popup;

  int state = 0;
  bool report_pending = false;
  std::string title;
  std::vector<std::string> sent;

 private:
  journal_t& journal_;
  TConfig& config_;
};

// Joins the parts with commas inside parentheses: {"3"} gives "(3)", {"a","b"} gives "(a,b)", and
// no parts give "()".
inline std::string args(std::initializer_list<std::string> parts) {
  std::string out = "(";
  bool first = true;
  for (const auto& part : parts) {
    out += (first ? "" : ",") + part;
    first = false;
  }
  return out + ")";
}
inline std::string num(int value) { return std::to_string(value); }

// One recording class per widget interface, all writing to the same journal.
struct journalled {
  // Holds a reference to the one shared journal; note pushes the entry as given, so each recorder
  // writes its own prefix, and the fixture's flash callbacks call note directly.
  explicit journalled(journal_t& j) : journal(j) {}
  void note(const std::string& call) { journal.push_back(call); }
  journal_t& journal;
};

// The vitals display and the status bar as subscribers of the router's events.
struct recording_vitals : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<experience_event>([this](const experience_event& e) {
      // Experience updates are kept in figures rather than journalled; only a repaint adds
      // "vitals.repaint".
      figures.assign(e.slots);
      if (e.repaint) note("vitals.repaint");
    }));
    tokens.push_back(hub.subscribe<vitals_shown_event>([this](const vitals_shown_event& e) {
      note("vitals.show" + args({num(e.on)}));
    }));
    tokens.push_back(hub.subscribe<vitals_parts_event>([this](const vitals_parts_event& e) {
      note("vitals.set_parts" + args({num(e.enemy), num(e.exp), num(e.vitals)}));
    }));
    tokens.push_back(hub.subscribe<enemy_event>([this](const enemy_event& e) {
      note("vitals.set_enemy" + args({text_of(e.name), num(e.health_percent)}));
    }));
  }
  const experience_figures& experience() const { return figures; }
  experience_figures figures;
  std::vector<event_hub::subscription> tokens;
};

struct recording_status_bar : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<status_icons_event>([this](const status_icons_event& e) {
      const int* i = e.icons;
      // Reads exactly the first five entries of icons and journals them in index order.
      note("status_bar.set_icons" + args({num(i[0]), num(i[1]), num(i[2]), num(i[3]), num(i[4])}));
    }));
  }
  std::vector<event_hub::subscription> tokens;
};

struct recording_sound : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    token = hub.subscribe<sound_event>([this](const sound_event& e) { note("sound.parse_audio_tag" + args({text_of(e.tag)})); });
  }
  event_hub::subscription token;
};

struct recording_group : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    token = hub.subscribe<group_event>([this](const group_event& e) { note("group.update_group" + args({text_of(e.text)})); });
  }
  event_hub::subscription token;
};

struct recording_direction_buttons : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    // One exits event journals enable_all, then set_exits; the kv tests expect this pair before
    // automap's "map.set_exits", matching the fixture's attach order.
    tokens.push_back(hub.subscribe<exits_event>([this](const exits_event& e) {
      note("direction.enable_all");
      note("direction.set_exits" + args({num(e.mask)}));
    }));
    tokens.push_back(hub.subscribe<exits_enabled_event>([this](const exits_enabled_event& e) {
      note(e.on ? "direction.enable_all" : "direction.disable_all");
    }));
  }
  std::vector<event_hub::subscription> tokens;
};

struct recording_fkey_buttons : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<function_key_defined_event>([this](const function_key_defined_event& e) {
      note("fkey.setup_button" + args({text_of(e.name), text_of(e.text)}));
    }));
    tokens.push_back(hub.subscribe<function_keys_enabled_event>([this](const function_keys_enabled_event& e) {
      note("fkey.set_buttons_enabled" + args({num(e.on)}));
    }));
  }
  std::vector<event_hub::subscription> tokens;
};

struct recording_hint_buttons : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<hint_defined_event>([this](const hint_defined_event& e) {
      note("hint.setup_button" + args({text_of(e.name), text_of(e.text)}));
    }));
    tokens.push_back(hub.subscribe<hints_cleared_event>([this](const hints_cleared_event&) { note("hint.reset_all"); }));
  }
  std::vector<event_hub::subscription> tokens;
};

struct recording_automap : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    tokens.push_back(hub.subscribe<map_text_event>([this](const map_text_event& e) {
      // Builds the text from exactly length bytes and also journals the length, e.g. text "abc"
      // with length 3 gives "map.queue_socket_data(abc,3)".
      note("map.queue_socket_data" + args({std::string(e.text, static_cast<size_t>(e.length)), num(e.length)}));
    }));
    tokens.push_back(
        hub.subscribe<area_name_event>([this](const area_name_event& e) { note("map.set_area_name" + args({text_of(e.name)})); }));
    tokens.push_back(
        hub.subscribe<wall_bump_event>([this](const wall_bump_event& e) { note("map.wall_bump" + args({num(e.direction)})); }));
    tokens.push_back(hub.subscribe<combat_event>([this](const combat_event& e) { note("map.set_combat" + args({num(e.on)})); }));
    // Subscribing to exits_event as well as the direction buttons means one dirs mask produces
    // entries from both recorders.
    tokens.push_back(hub.subscribe<exits_event>([this](const exits_event& e) { note("map.set_exits" + args({num(e.mask)})); }));
  }
  std::vector<event_hub::subscription> tokens;
};

// Knows one popup, "inventory", when given its display.
struct recording_popups : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    // Closing every popup also forgets the display, so later lookups of "inventory" return null.
    tokens.push_back(hub.subscribe<popup_windows_closed_event>([this](const popup_windows_closed_event&) {
      note("popups.destroy_all");
      display = nullptr;
    }));
  }
  // Matches the exact, case-sensitive name "inventory", and only while display is set; a null name
  // becomes "(null)" and so never matches.
  output_display* find_window_display(const char* name) {
    return (display && text_of(name) == "inventory") ? display : nullptr;
  }
  output_display* display = nullptr;
  std::vector<event_hub::subscription> tokens;
};

struct recording_channels : journalled {
  using journalled::journalled;
  void attach(event_hub& hub) {
    // Journals only at the end of a text batch; the text itself is not recorded.
    token = hub.subscribe<text_batch_end_event>(
        [this](const text_batch_end_event&) { note("channels.refresh_written_displays"); });
  }
  event_hub::subscription token;
};

// A router wired to recording windows and widgets, with a character configuration of its own (the
// defaults) and the debug log captured at level 2.
class dispatch_fixture : public ::testing::Test {
 protected:
  dispatch_fixture() {
    // Sets the global debug level to 2, the level at which the tests compare the captured warning
    // log.
    debug_level = 2;
    // The keys the parts register, which the dispatch reads by name.
    for (const auto& keys : {status_bar_config_keys(), group_display_config_keys(), status_display_config_keys(),
                             channel_window_config_keys(), popups_config_keys(), automap_config_keys(),
                             hint_buttons_config_keys(), direction_buttons_config_keys(), fkey_buttons_config_keys()}) {
      // Registers every part's keys before any event arrives, because the dispatch and the command
      // words read settings such as automap_display and exp_display by name.
      for (const auto& key : keys) config.register_key(key);
    }
    // The main output is reached through the router's widget pointer; every other recorder hears
    // the router only through events.
    router.widgets.main_output = &main_output;
    // Attach order matters where two recorders share an event type: the direction buttons attach
    // before the automap, and the exits cases expect their entries in that order.
    command_line.attach(router.events());
    status_bar.attach(router.events());
    vitals.attach(router.events());
    group.attach(router.events());
    direction_buttons.attach(router.events());
    fkey_buttons.attach(router.events());
    hint_buttons.attach(router.events());
    automap.attach(router.events());
    popups.attach(router.events());
    channels.attach(router.events());
    sound.attach(router.events());
    window.find_popup = [this](const char* name) { return popups.find_window_display(name); };
    // The configuration command words, registered the way each part registers its own.
    event_hub& hub = router.events();
    // Each serve_* call returns a subscription kept in words, and clearing words makes those
    // commands unknown; the flash callbacks only journal through the matching recorder, e.g.
    // "map.start_border_flash".
    words.push_back(serve_automap_word(
        hub, config, [this](int on) { window.set_map_display(on); }, [this] { automap.note("map.start_border_flash"); }));
    words.push_back(serve_hint_buttons_word(hub, config, [this] { hint_buttons.note("hint.flash_all"); }));
    words.push_back(serve_fkey_buttons_word(hub, config));
    // Given the words vector itself, so it can append the status_display part's own subscriptions
    // to it.
    serve_status_display_words(hub, config, words, [this] { vitals.note("vitals.flash_frame"); });
    words.push_back(serve_popup_buttons_word(hub, config, [this] { popups.note("popups.flash_buttons"); }));
    words.push_back(serve_main_window_word(hub, [this] { main_output.flash_border(); }));
    words.push_back(serve_input_window_word(hub, [this] { command_line.flash_frame(); }));
    words.push_back(serve_direction_buttons_word(hub, config));
  }

  // Passes the tag name and data with length data.size(), which excludes the terminator, as
  // process_tagged_data expects.
  void tag(const std::string& name, const std::string& data) {
    router.process_tagged_data(name.c_str(), data.c_str(), static_cast<int>(data.size()));
  }

  // Declaration order is construction order: the log, config and journal exist before the
  // recorders that hold references to them, and the router comes after the window and config it is
  // built from.
  log_capture log;
  TConfig config;
  journal_t journal;
  recording_window window{journal, config};
  recording_display main_output{journal, "main"};
  recording_display popup_display{journal, "popup"};
  recording_command_line command_line{journal};
  recording_vitals vitals{journal};
  recording_status_bar status_bar{journal};
  recording_group group{journal};
  recording_direction_buttons direction_buttons{journal};
  recording_fkey_buttons fkey_buttons{journal};
  recording_hint_buttons hint_buttons{journal};
  recording_automap automap{journal};
  recording_popups popups{journal};
  recording_channels channels{journal};
  recording_sound sound{journal};
  dispatch_router router{window, config};
  // Subscriptions for the configuration command words, filled in the constructor.
  std::vector<event_hub::subscription> words;
};
