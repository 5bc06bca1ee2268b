// A connection manager with its main-window side over recording windows and widgets, connected
// through real loopback TLS to a server-role RPC peer (or openssl s_server for the text
// connection). Everything the client shows or calls lands in one journal, in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/connection/rpc_socket.h"
#include "client/dispatch/dispatch_router.h"
#include "client/display/null_output_display.h"
#include "client/widgets/channel_window/channel_window_keys.h"
#include "client/widgets/status_display/status_display_keys.h"
#include "core/clock.h"
#include "net/main_loop.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/rpc/test_keys.h"
#include "tests/rpc_socket/rpc_peer.h"
#include "tests/support/log_capture.h"

using journal_t = std::vector<std::string>;

// A null pointer in an event field becomes the text "(null)", so the journal entry can still be
// built and compared.
inline std::string or_null(const char* text) { return text ? text : "(null)"; }

// Text written to the main output collects in written, while the view and colour calls go to the
// shared journal in order. Receivers::widget_calls later drops these "display." entries.
struct journal_display : null_output_display {
  explicit journal_display(journal_t& j) : journal(j) {}
  // Only this path marks the display dirty: write_text appends without setting dirty, and
  // clear_all empties written without clearing dirty.
  void write_ansi_text(const char* bytes, int length) override {
    written.append(bytes, static_cast<size_t>(length));
    dirty = true;
  }
  void write_text(const char* text) override { written.append(text); }
  void follow_view() override { journal.push_back("display.follow_view"); }
  void reset_colors() override { journal.push_back("display.reset_colors"); }
  void refresh_display() override { journal.push_back("display.refresh_display"); }
  void scroll_to_end() override { journal.push_back("display.scroll_to_end"); }
  void clear_all() override { written.clear(); }
  bool is_dirty() override { return dirty; }
  void clear_dirty() override { dirty = false; }
  journal_t& journal;
  std::string written;
  bool dirty = false;
};

// Stands in for the command entry: the three input events the router publishes become journal
// entries.
struct journal_command_line {
  explicit journal_command_line(journal_t& j) : journal(j) {}
  void attach(event_hub& hub) {
    // Each subscription is held in tokens for as long as this object lives.
    tokens.push_back(hub.subscribe<input_hidden_event>([this](const input_hidden_event& e) {
      journal.push_back(e.hidden ? "input.hide_input" : "input.show_input");
    }));
    tokens.push_back(hub.subscribe<input_history_event>([this](const input_history_event& e) {
      journal.push_back("input.select_history(" + or_null(e.name) + ")");
    }));
    tokens.push_back(hub.subscribe<pushthrough_event>([this](const pushthrough_event& e) {
      // e.on is printed with std::to_string, so it shows as a number, for example
      // "input.set_pushthrough(1)".
      journal.push_back("input.set_pushthrough(" + std::to_string(e.on) + ")");
    }));
  }
  journal_t& journal;
  std::vector<event_hub::subscription> tokens;
};

// The main window's flags as krel_mw keeps them; tick() does what the main timer does after the
// main-loop iteration.
struct journal_window : dispatch_window {
  explicit journal_window(journal_t& j) : journal(j) {}
  ::play_state play_state() override { return static_cast<::play_state>(state); }
  void set_play_state(::play_state value) override {
    state = play_state_number(value);
    journal.push_back("window.set_play_state(" + std::to_string(state) + ")");
  }
  void set_title(const char* text) override { journal.push_back("window.set_title(" + or_null(text) + ")"); }
  // Makes no journal entry; the flag is turned into a pending status report by the fixture's
  // window_tick.
  void request_layout() override { layout_pending = true; }
  bool status_report_pending() override { return report_pending; }
  void clear_status_report_pending() override { report_pending = false; }
  // The length is ignored. The text goes to command_line if one was set, and is dropped otherwise.
  void process_command_line(const char* text, int) override {
    if (command_line) command_line(text);
  }
  void ring_bell() override { journal.push_back("window.ring_bell"); }
  bool channel_messages_in_main_output() override { return channels_in_main; }
  journal_t& journal;
  int state = 0;
  bool layout_pending = false;
  bool report_pending = false;
  bool channels_in_main = true;  // the channel window's answer
  std::function<void(const char*)> command_line;
};

// Ten recording widgets, one for each part of the main window, each subscribing to the router's
// event hub and journaling what it receives. The constructor points all their journals at one
// vector, and attach must follow once the router exists.
struct journal_widgets {
  explicit journal_widgets(journal_t& j);
  // The status bar and the vitals display subscribe to the router's events.
  struct status_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(hub.subscribe<ping_event>([this](const ping_event& e) {
        j->push_back("status_bar.set_ping");
        last_ping = e.milliseconds;
      }));
      tokens.push_back(hub.subscribe<sky_and_time_event>([this](const sky_and_time_event& e) {
        std::string s = "status_bar.set_sky_and_time(" + or_null(e.time_text);
        // The five sky values follow the time text. In the receivers test, outdoors 1, sky visible
        // 2, overcast 3, spare 4 and 725 minutes print as "12:05 pm,1,2,3,4,725".
        for (int i = 0; i < 5; ++i) s += "," + std::to_string(e.sky[i]);
        j->push_back(s + ")");
      }));
      tokens.push_back(hub.subscribe<status_icons_event>([this](const status_icons_event& e) {
        std::string s = "status_bar.set_icons(";
        for (int i = 0; i < 5; ++i) s += (i ? "," : "") + std::to_string(e.icons[i]);
        j->push_back(s + ")");
      }));
      tokens.push_back(hub.subscribe<disconnected_event>(
          [this](const disconnected_event&) { j->push_back("status_bar.reset_status_bar"); }));
    }
    // Stays -1 until the first ping_event arrives; the value is kept but not journaled.
    int last_ping = -1;
    std::vector<event_hub::subscription> tokens;
  } status_bar;
  struct vitals_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(hub.subscribe<vitals_shown_event>([this](const vitals_shown_event& e) {
        j->push_back("vitals.show(" + std::to_string(e.on) + ")");
      }));
      tokens.push_back(hub.subscribe<vitals_parts_event>([this](const vitals_parts_event& e) {
        j->push_back("vitals.set_parts(" + std::to_string(e.enemy) + "," + std::to_string(e.exp) + "," +
                     std::to_string(e.vitals) + ")");
      }));
      tokens.push_back(hub.subscribe<vitals_event>([this](const vitals_event& e) {
        std::string s = "vitals.set_vitals(";
        for (int i = 0; i < 6; ++i) s += (i ? "," : "") + std::to_string(e.values[i]);
        j->push_back(s + ")");
      }));
      tokens.push_back(hub.subscribe<enemy_event>([this](const enemy_event& e) {
        j->push_back("vitals.set_enemy(" + or_null(e.name) + "," + std::to_string(e.health_percent) + ")");
      }));
      // One disconnect journals two entries, the reset and then the repaint.
      tokens.push_back(hub.subscribe<disconnected_event>([this](const disconnected_event&) {
        j->push_back("vitals.reset_vitals");
        j->push_back("vitals.repaint");
      }));
    }
    std::vector<event_hub::subscription> tokens;
  } vitals;
  struct group_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(
          hub.subscribe<group_event>([this](const group_event& e) { j->push_back("group.update_group(" + or_null(e.text) + ")"); }));
      tokens.push_back(hub.subscribe<group_cleared_event>([this](const group_cleared_event&) { j->push_back("group.clear_group"); }));
    }
    std::vector<event_hub::subscription> tokens;
  } group;
  struct direction_w {
    journal_t* j;
    void attach(event_hub& hub) {
      token = hub.subscribe<exits_shown_event>([this](const exits_shown_event& e) {
        j->push_back("direction.show(" + std::to_string(e.on) + ")");
      });
    }
    event_hub::subscription token;
  } direction;
  struct fkey_w {
    journal_t* j;
    void attach(event_hub& hub) {
      token = hub.subscribe<function_keys_enabled_event>([this](const function_keys_enabled_event& e) {
        j->push_back("fkey.set_buttons_enabled(" + std::to_string(e.on) + ")");
      });
    }
    event_hub::subscription token;
  } fkey;
  struct hint_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(
          hub.subscribe<hints_cleared_event>([this](const hints_cleared_event&) { j->push_back("hint.reset_all"); }));
      tokens.push_back(hub.subscribe<disconnected_hints_event>(
          [this](const disconnected_hints_event&) { j->push_back("hint.show_disconnected_hints"); }));
    }
    std::vector<event_hub::subscription> tokens;
  } hint;
  struct map_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(hub.subscribe<map_cleared_event>([this](const map_cleared_event&) { j->push_back("map.clear_map"); }));
      tokens.push_back(hub.subscribe<terrain_table_event>([this](const terrain_table_event& e) {
        std::string s = "map.set_terrain_table(";
        // e.count decides how many entries print. Each entry is four colours, each as six hex
        // digits, joined by slashes, and entries are separated by a space, for example
        // "112233/010101/020202/040404".
        for (int i = 0; i < e.count; ++i) {
          char entry[64];
          std::snprintf(entry, sizeof entry, "%s%06x/%06x/%06x/%06x", i ? " " : "", e.entries[i].base_colour,
                        e.entries[i].spare_colour, e.entries[i].second_colour, e.entries[i].third_colour);
          s += entry;
        }
        j->push_back(s + ")");
      }));
    }
    std::vector<event_hub::subscription> tokens;
  } map;
  struct popups_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(hub.subscribe<popup_window_event>([this](const popup_window_event& e) {
        const popup_definition& d = e.definition;
        j->push_back("popups.create_window(" + std::string(d.name) + "," + d.display_name + "," +
                     std::to_string(d.width) + "x" + std::to_string(d.height) + "," + d.command + "," + d.options + ")");
      }));
      tokens.push_back(hub.subscribe<popup_windows_closed_event>([this](const popup_windows_closed_event&) { j->push_back("popups.destroy_all"); }));
    }
    std::vector<event_hub::subscription> tokens;
  } popups;
  struct channels_w {
    journal_t* j;
    void attach(event_hub& hub) {
      tokens.push_back(hub.subscribe<channel_message_event>([this](const channel_message_event& e) {
        j->push_back("channels.write(" + or_null(e.channel) + "," + or_null(e.text) + ")");
        // A channel message journals a refresh of its own, besides the one every text batch end
        // adds.
        j->push_back("channels.refresh_written_displays");
      }));
      // Every text batch end adds a refresh entry. Receivers::deliver removes the one its marker
      // text causes.
      tokens.push_back(hub.subscribe<text_batch_end_event>(
          [this](const text_batch_end_event&) { j->push_back("channels.refresh_written_displays"); }));
    }
    std::vector<event_hub::subscription> tokens;
  } channels;
  struct sound_w {
    journal_t* j;
    void attach(event_hub& hub) {
      token = hub.subscribe<sound_event>(
          [this](const sound_event& e) { j->push_back("sound.parse_audio_tag(" + or_null(e.tag) + ")"); });
    }
    event_hub::subscription token;
  } sound;
  void attach(dispatch_router& router);
};

inline journal_widgets::journal_widgets(journal_t& j) {
  // Every widget writes to the same journal, so entries from different widgets keep their relative
  // order.
  vitals.j = status_bar.j = group.j = direction.j = fkey.j = hint.j = map.j = popups.j = channels.j = sound.j = &j;
}

// All ten subscribe to the router's one hub. The fixture calls this in SetUp, before the
// connection exists, so no event arrives unrecorded.
inline void journal_widgets::attach(dispatch_router& router) {
  status_bar.attach(router.events());
  vitals.attach(router.events());
  group.attach(router.events());
  direction.attach(router.events());
  fkey.attach(router.events());
  hint.attach(router.events());
  map.attach(router.events());
  popups.attach(router.events());
  channels.attach(router.events());
  sound.attach(router.events());
}

// The disconnected block as the user sees it, with its colour codes.
inline std::string disconnected_block(const std::string& message) {
  // Each colour is an escape that resets or sets bold, followed by a foreground colour. "connect"
  // and "File / Connect" show in yellow, and the rest in white.
  const std::string white = "\x1b[0m\x1b[37m", yellow = "\x1b[1m\x1b[33m";
  return white + "\n\n" + message + "\n\nTo log in again, type '" + yellow + "connect" + white + "' or use the " +
         yellow + "File / Connect" + white + " menu option.\n\n";
}

// Each test gets a fresh journal, configuration, router and connection. They are built in member
// order and wired together in SetUp.
class ConnectionFixture : public ::testing::Test {
 protected:
  // Runs once per suite. The certificates must exist before SetUp loads the CA file, and
  // test_keys() is called here once, before any test.
  static void SetUpTestSuite() {
    ASSERT_TRUE(shared_test_pki().ok) << "could not make test certificates with the openssl command";
    test_keys();
  }
  // The host and the configuration keys are set before the connection is made, so the receivers
  // find their switches registered by name.
  void SetUp() override {
    update_loop_clock();
    ASSERT_TRUE(tls.ok());
    ASSERT_EQ(tls.set_ca_file(shared_test_pki().ca_pem.c_str()), 1);
    launch.host = "127.0.0.1";
    system.set_uuid("0123456789abcdef0123456789abcdef");
    // The parts' switches, which the receivers read by name.
    for (const auto& keys : {status_display_config_keys(), channel_window_config_keys()}) {
      for (const auto& key : keys) config.register_key(key);
    }
    // The router writes game text to display through this pointer, so it must be set before any
    // text can arrive.
    router.widgets.main_output = &display;
    command_line.attach(router.events());
    widgets.attach(router);
    // A line the dispatch sends (the status report) goes out the way the command entry sends it.
    window.command_line = [this](const char* text) {
      if (connection->is_connected()) connection->send(text);
    };
    // Made last, because it takes the router, the system configuration and the TLS context set up
    // above.
    connection = std::make_unique<main_window_connection>(router, system, tls.get());
    connection->manager().set_keys(&test_keys().client, &test_keys().root_public);
  }
  // The connection is destroyed before the registry is drained, so its sockets are drained too.
  // The count check then fails any test that leaves a server socket open.
  void TearDown() override {
    connection.reset();
    drain_registry();
    EXPECT_EQ(krel_server_socket::socket_count, 0);
  }

  // One main-timer tick's worth of the main window's deferred work after the loop iteration.
  void window_tick() {
    router.send_status_report_if_due();
    if (window.layout_pending) {
      window.layout_pending = false;
      window.report_pending = true;
    }
  }
  // Each loop pass polls the peer if there is one, runs one window tick, then asks done. Returns
  // what run_loop_until returns for done within timeout_s seconds.
  bool run(const std::function<bool()>& done, double timeout_s = 30) {
    return run_loop_until([&] {
      if (peer) peer->poll();
      window_tick();
      return done();
    }, timeout_s);
  }
  // Starts the peer and connects over RPC until the server has the client's version.
  void connect_to_peer(const krk* server_key = &test_keys().server) {
    peer = std::make_unique<rpc_test_peer>(server_key, &test_keys().root_public);
    launch.rpc_port = peer->port();
    connection->connect_rpc_server(0);
  }
  // The latest connection's record, or null before the peer exists or has seen a connection.
  rpc_peer_record* server() { return peer && !peer->records().empty() ? &peer->records().back() : nullptr; }
  // True once the server has recorded at least one version from the client; the tests wait on this
  // to know the handshake has finished.
  bool authenticated() { return server() && !server()->versions.empty(); }
  bool contains(const std::string& text) { return display.written.find(text) != std::string::npos; }
  bool journal_has(const std::string& call) {
    for (const auto& entry : journal)
      if (entry == call) return true;
    return false;
  }
  // Null once the manager holds no RPC socket; the hostile-server tests wait on this to see the
  // disconnect.
  rpc_socket* client_socket() { return connection->manager().current_rpc_socket(); }

  // Declared first, because the display, command line, window and widgets below keep references to
  // it. Members are built in this order: launch before system, system before config, and window
  // and config before router.
  journal_t journal;
  journal_display display{journal};
  journal_command_line command_line{journal};
  journal_window window{journal};
  // The command line's choices (the peer's address) and the system configuration they override.
  krel_launch_options launch;
  krel_client_system_config system{&launch};
  // The character configuration the receivers read, the defaults at the start of each test.
  TConfig config{system};
  dispatch_router router{window, config};
  journal_widgets widgets{journal};
  // The client context the connection is made with.
  tls_client_context tls;
  std::unique_ptr<main_window_connection> connection;
  std::unique_ptr<rpc_test_peer> peer;
};
