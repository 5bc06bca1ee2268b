/*
 * Builds one dispatch router over three adapters, for the main output window, the command line
 * editor and the main window, and installs shell hooks that create, start, query and tear down the
 * game connection. Each adapter looks its window up on every call and does nothing, or returns
 * zero or false, when it is absent. All of it lives in one heap object that is never freed; the
 * connection manager is made once per main window, uses keys loaded once per process and is
 * released on the window's destroy event.
 */
#include "client/shell/connection_wiring.h"

#include <wx/utils.h>

#include <cstring>
#include <memory>

#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/connection/client_keys.h"
#include "client/connection/main_window_connection.h"
#include "client/display/textctrl_window.h"
#include "client/input/command_line_editor.h"
#include "client/input/input_window.h"
#include "client/shell/input_wiring.h"
#include "client/shell/main_output_wiring.h"
#include "client/shell/main_window.h"
#include "client/shell/shell_hooks.h"
#include "core/log.h"
#include "krel_rpc/dev_keys.h"

namespace {

// The main output window; before it exists (or after it is gone) output is dropped, never
// written to a window that is not there.
class main_display_output : public output_display {
 public:
  // The trace runs even when no window is there to draw the text.
  void write_ansi_text(const char* bytes, int length) override {
    // The trace lets a reader of the debug log see what the player saw.
    if (debug_level > 2) log_printf("krel_mw - main output '%.*s'\n", length, bytes);
    if (auto* d = main_output_window()) d->xdisplay_ansi_text(bytes, length);
  }
  void reset_colors() override {
    if (auto* d = main_output_window()) d->reset_colors();
  }
  void refresh_display() override {
    if (auto* d = main_output_window()) d->refresh_display();
  }
  void scroll_to_end() override {
    if (auto* d = main_output_window()) d->follow_view();
  }
  int top_line() override {
    auto* d = main_output_window();
    return d ? d->model().top_line() : 0;
  }
  void set_top_line(int line) override {
    if (auto* d = main_output_window()) d->model().set_top_line(line);
  }
  void suspend_updates() override {
    if (auto* d = main_output_window()) d->suspend_updates();
  }
  void resume_updates() override {
    if (auto* d = main_output_window()) d->resume_updates();
  }
  void clear_all() override {
    if (auto* d = main_output_window()) d->clear_all();
  }
  void parse_colorflash(const char* arguments) override {
    if (auto* d = main_output_window()) d->parse_colorflash(arguments);
  }
  void flash_border() override {
    if (auto* d = main_output_window()) d->flash_border();
  }
  bool is_dirty() override {
    auto* d = main_output_window();
    // Dirty is the interpreter's flag; with no window it reads as clean.
    return d && d->interpreter().dirty;
  }
  void clear_dirty() override {
    if (auto* d = main_output_window()) d->interpreter().dirty = false;
  }
};

class main_command_line_sink : public command_line_sink {
 public:
  void hide_input() override {
    if (auto* e = main_command_line()) e->hide_input();
  }
  void show_input() override {
    if (auto* e = main_command_line()) e->show_input();
  }
  void select_history(const char* name) override {
    if (auto* e = main_command_line()) e->select_history(name);
  }
  void set_pushthrough(int on) override {
    if (auto* e = main_command_line()) e->set_pushthrough(on != 0);
  }
  void flash_frame() override {
    if (auto* w = main_input_window()) {
      w->flash_frame();
    } else {
      // With no input window the base class's flash_frame handles the request.
      command_line_sink::flash_frame();
    }
  }
};

class main_window_state : public dispatch_window {
 public:
  int play_state() override { return main_window ? main_window->play_state : 0; }
  // The state is stored only if the window exists, but pushthrough is forced off for any state
  // other than 2 either way.
  void set_play_state(int state) override {
    if (main_window) main_window->play_state = state;
    // Pushthrough belongs to playing; the login event turns it on from the configuration.
    if (state != 2) {
      if (auto* e = main_command_line()) e->set_pushthrough(false);
    }
  }
  void set_title(const char* title) override {
    // A null title becomes empty; the text is read as UTF-8.
    if (main_window) main_window->SetTitle(wxString::FromUTF8(title ? title : ""));
  }
  // Only marks the layout as pending; the layout itself runs later.
  void request_layout() override {
    if (main_window) main_window->layout_pending = true;
  }
  bool status_report_pending() override { return main_window && main_window->status_report_pending; }
  void clear_status_report_pending() override {
    if (main_window) main_window->status_report_pending = false;
  }
  void process_command_line(const char* text, int echo) override { ::process_command_line(text, echo); }
  void ring_bell() override { wxBell(); }
  void update_map_entries() override {
    if (debug_level > 2) log_printf("krel_mw::update_map_entries() - no map menu entries yet.\n");
  }
  void set_map_display(int on) override {
    if (debug_level > 2) log_printf("krel_mw::set_map_display() - no map display yet, %d.\n", on);
  }
};

struct connection_state {
  main_display_output display;
  main_command_line_sink command_line;
  main_window_state window;
  // Members are built in declaration order, so the three adapters exist before the router takes
  // references to them.
  dispatch_router router{window, display, command_line};
  std::unique_ptr<main_window_connection> connection;
  // Made once per process, on the first connection manager, and kept for every connection.
  krk root_key;
  krk client_key;
  bool keys_loaded = false;
};

// Never destroyed: sockets the registry still holds at exit may not outlive what they point at.
connection_state& state() {
  // Allocated with no matching delete, so the router and keys stay valid through exit.
  static auto* instance = new connection_state;
  return *instance;
}

void load_keys_once(connection_state& s) {
  if (s.keys_loaded) return;
  // Set before loading, so a load that comes out without keys is not retried.
  s.keys_loaded = true;
  const krel_client_system_config& config = krel_system_config();
  client_key_files files;
  files.root_public_key = config.effective_root_key_file();
  files.sealed_client_key = config.effective_client_key_file();
  files.passphrase = config.effective_client_key_passphrase_file();
  client_key_defaults defaults;
  defaults.root_public_key_text = krel_dev_root_public_key_text;
  defaults.sealed_client_key = krel_dev_client_key_blob;
  defaults.sealed_client_key_length = krel_dev_client_key_blob_length;
  defaults.sealed_client_key_passphrase = krel_dev_client_key_passphrase;
  // Fills both keys from the configured files, with the built-in values as defaults.
  load_client_keys(files, defaults, s.root_key, s.client_key);
}

void create_connection(krel_mw& mw) {
  connection_state& s = state();
  // A second call while a connection exists changes nothing.
  if (s.connection) return;
  load_keys_once(s);
  s.connection = std::make_unique<main_window_connection>(s.router);
  // Without a private key the manager gets null for the client key but still the root key.
  s.connection->manager().set_keys(s.client_key.has_private_key() ? &s.client_key : nullptr, &s.root_key);
  command_entry().connection = s.connection.get();
  // An existing tagged-data handler is kept; the installed one treats null data as empty and
  // measures the length with strlen, ignoring its third argument.
  if (!command_entry().process_tagged_data) {
    command_entry().process_tagged_data = [](const char* tag, const char* data, int) {
      const char* text = data ? data : "";
      state().router.process_tagged_data(tag, text, static_cast<int>(std::strlen(text)));
    };
  }
  // The window owns the connection: it goes with the window, and the command entry forgets it.
  mw.Bind(wxEVT_DESTROY, [&mw](wxWindowDestroyEvent& event) {
    // Reacts only to the main window's own destroy event, not to those of other windows.
    if (event.GetEventObject() == &mw) {
      connection_state& st = state();
      // Clears the command entry's pointer only if it still refers to this connection.
      if (command_entry().connection == st.connection.get()) command_entry().connection = nullptr;
      // The output target is reset before the connection itself is destroyed.
      st.router.reset_output_target();
      st.connection.reset();
    }
    event.Skip();
  });
}

}  // namespace

main_window_connection* main_connection() { return state().connection.get(); }
dispatch_router* main_dispatch() { return &state().router; }

void install_connection_hooks() {
  static bool installed = false;
  // The static flag makes repeat calls do nothing.
  if (installed) return;
  installed = true;
  krel_shell_hooks& hooks = shell_hooks();
  hooks.create_connection_manager = [](krel_mw& mw) { create_connection(mw); };
  hooks.start_default_connection = [](krel_mw&) {
    if (launch_options().no_connect) {
      if (debug_level > 1) log_printf("krel_mw - start-up connection skipped (--no-connect).\n");
      return;
    }
    if (main_window_connection* c = main_connection()) c->connect_rpc_server(0);
  };
  hooks.connection_established = [](krel_mw&) {
    main_window_connection* c = main_connection();
    return c && c->is_connected();
  };
  hooks.send_status_report = [](krel_mw&) { state().router.send_status_report_if_due(); };
  auto previous_destroy = hooks.destroy_popups;
  // Chains onto any earlier destroy_popups hook: the router's output target is reset first, then
  // the earlier hook runs.
  hooks.destroy_popups = [previous_destroy](krel_mw& mw) {
    state().router.reset_output_target();
    if (previous_destroy) previous_destroy(mw);
  };
}
