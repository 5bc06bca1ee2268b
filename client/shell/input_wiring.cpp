#include "client/shell/input_wiring.h"


#include <algorithm>
#include <memory>

#include "client/config/config_directory.h"
#include "client/config/launch_options.h"
#include "client/config/tconfig.h"
#include "client/display/clipboard.h"
#include "client/display/textctrl_window.h"
#include "client/input/input_window.h"
#include "client/commands/control_commands.h"
#include "client/shell/main_output_wiring.h"
#include "client/shell/main_window.h"
#include "client/commands/no_connection_manager.h"
#include "client/shell/shell_hooks.h"
#include "client/widgets/fonts.h"
#include "core/log.h"

namespace {

// The command entry's output window is the main scrollback; before it exists, output is dropped
// (and traced), never written to a window that is gone.
bool input_hidden() {
  // With no command line yet, nothing counts as hidden, so output is traced as usual.
  tavik_command_line_editor* editor = main_command_line();
  return editor && editor->is_hidden();
}

// Each call looks the display up again instead of keeping a pointer, so output written before the
// scrollback exists or after it is destroyed is dropped.
class main_output_adapter : public command_output_window {
 public:
  void write_text(const char* text) override {
    // Hidden lines are not echoed; a hidden line that runs a command is not traced either.
    if (debug_level > 2 && !input_hidden()) {
      log_printf("process_command_line() output '%s'\n", text);
    }
    if (auto* d = display()) d->write_text(text);
  }
  void set_ansi_codes(int bright, int color) override {
    if (auto* d = display()) d->set_ansi_codes(bright, color);
  }
  void reset_colors() override {
    if (auto* d = display()) d->reset_colors();
  }
  void refresh_display() override {
    if (auto* d = display()) d->refresh_display();
  }
  void follow_view() override {
    if (auto* d = display()) d->follow_view();
  }
  void clear_all() override {
    if (auto* d = display()) d->clear_all();
  }
  void debug_fill() override {
    if (auto* d = display()) d->debug_fill();
  }
  void suspend_updates() override {
    if (auto* d = display()) d->suspend_updates();
  }
  void resume_updates() override {
    if (auto* d = display()) d->resume_updates();
  }
  void set_linewrap(int enabled) override {
    // The interface passes an int flag; any nonzero value turns wrapping on.
    if (auto* d = display()) d->set_linewrap(enabled != 0);
  }
  void parse_colorflash(const char* arguments) override {
    if (auto* d = display()) d->parse_colorflash(arguments);
  }

 private:
  // The trace fires on every dropped call, not once, while the window is missing.
  static krel_main_ansi_display* display() {
    krel_main_ansi_display* d = main_output_window();
    if (!d && debug_level > 2) log_printf("process_command_line(): no main output window yet.\n");
    return d;
  }
};

// Reads the global main_window on each call, so with no main window a shutdown request is ignored
// and the play state reads as 0.
class main_window_shell : public command_shell {
 public:
  void system_shutdown_handler() override {
    if (main_window) main_window->system_shutdown_handler();
  }
  void process_tagged_data(const char* tag, const char* data, int from_user) override {
    // The handler is an empty std::function until another subsystem sets it in command_entry();
    // the tag is then dropped, with a warning at debug level 2 and above.
    if (command_entry().process_tagged_data) {
      command_entry().process_tagged_data(tag, data, from_user);
    } else if (debug_level > 1) {
      log_printf("Warning in krel_mw::process_tagged_data(), no handler for tag '%s'.\n", tag);
    }
  }
  int play_state() override { return main_window ? main_window->play_state : 0; }
  const char* launcher_version() override { return launch_options().launcher_version.c_str(); }
  const char* config_directory() override { return krel_client_config_directory(); }
  void clear_channel_displays() override {
    if (command_entry().clear_channel_displays) command_entry().clear_channel_displays();
  }
  bool input_is_hidden() override { return input_hidden(); }
  const char* history_entry(int index) override {
    tavik_command_line_editor* editor = main_command_line();
    // The returned pointer points into the editor's own history string and is null when there is
    // no editor or no entry at that index.
    const std::string* entry = editor ? editor->history_entry(index) : nullptr;
    return entry ? entry->c_str() : nullptr;
  }
  int local_echo() override { return TConfig::instance().get_local_echo(); }
  int cmd_separator() override { return TConfig::instance().get_cmd_separator(); }
};

// The connection the commands see: the one set in command_entry(), or the stand-in.
class current_connection : public command_connection {
 public:
  explicit current_connection(command_output_window& output) : stand_in_(output) {}
  bool is_connected() override { return target().is_connected(); }
  void send(const char* text) override { target().send(text); }
  void connect_rpc_server(int port) override { target().connect_rpc_server(port); }
  void connect_text_server(int port) override { target().connect_text_server(port); }
  void disconnect_with_message(const char* message) override {
    target().disconnect_with_message(message);
  }
  void show_lag() override { target().show_lag(); }

 private:
  command_connection& target() {
    command_connection* set = command_entry().connection;
    return set ? *set : stand_in_;
  }
  no_connection_manager stand_in_;
};

// Members are constructed in declaration order, and connection and commands take references to the
// members above them, so output, shell and connection must stay declared first.
struct command_entry_state {
  main_output_adapter output;
  main_window_shell shell;
  current_connection connection{output};
  control_commands commands{output, connection, shell};
  editor_hooks hooks;
  command_entry_links links;
  krel_input_window* input_window = nullptr;
};

// A function-local static: built by whichever accessor runs first, so no accessor depends on
// construction order between files.
command_entry_state& state() {
  static command_entry_state instance;
  return instance;
}

// Null whenever the main output window does not exist, and every hook below then does nothing.
krel_textctrl_model* scrollback() {
  krel_main_ansi_display* d = main_output_window();
  return d ? &d->model() : nullptr;
}

void fill_scrollback_hooks(editor_hooks& h) {
  h.scrollback_is_held = [] {
    auto* s = scrollback();
    // The scrollback counts as held exactly when it has stopped following new text.
    return s && !s->is_following();
  };
  h.scrollback_hold = [] {
    if (auto* s = scrollback()) s->hold_view();
  };
  h.scrollback_release = [] {
    if (auto* s = scrollback()) s->follow_view();
  };
  h.scrollback_scroll_lines = [](int lines) {
    if (auto* s = scrollback()) s->scroll_lines(lines);
  };
  h.scrollback_scroll_half_page = [](int direction) {
    // Any direction that is not negative pages down, 0 included.
    if (auto* s = scrollback()) direction < 0 ? s->page_up() : s->page_down();
  };
  h.logged_in = [] { return main_window && main_window->play_state == 2; };
  h.locking_scrollback_enable = [] {
    return TConfig::instance().get(character_config_key::locking_scrollback_enable) != 0;
  };
  h.process_command_line = [](const std::string& text, int echo) {
    process_command_line(text.c_str(), echo);
  };
  h.send_to_server = [](const std::string& bytes) {
    command_connection& c = state().connection;
    // Bytes sent while not connected are dropped without a message.
    if (c.is_connected()) c.send(bytes.c_str());
  };
}

// Font size and settings changed from the keyboard are stored in the character configuration;
// the settings go through its setters, which apply them and ask for a layout like the menus do.
void fill_setting_hooks(editor_hooks& h) {
  h.toggle_setting = [](const char* element) {
    // An element name with no configuration key is ignored.
    const character_config_key_info* info = config_key_by_element(element);
    if (!info) return;
    TConfig& config = TConfig::instance();
    // Any nonzero value toggles to 0 and 0 toggles to 1; a stored 5 becomes 0.
    config.set(info->key, config.get(info->key) ? 0 : 1);
  };
  h.step_text_font = [](int delta) {
    int points = text_font().point_size + delta;
    // Sizes below 3 points are refused with no change: at 4 points, a step of -2 gives 2 and
    // returns here.
    if (points < 3) return;
    set_text_font_size(points);  // tells every window, the command line included
    // The resized text moves the lines, so the view is put back on the newest line.
    if (auto* s = scrollback()) s->follow_view();
    TConfig& config = TConfig::instance();
    // The stored face is kept; only the size changes.
    config.set_font(krel_font_choice{config.get_font(), points});
  };
  h.adjust_setting = [](const char* element, int delta, int minimum, int maximum) {
    const character_config_key_info* info = config_key_by_element(element);
    if (!info) return;
    TConfig& config = TConfig::instance();
    // A stored 9 with delta +3 and range 0 to 10 is stored as 10; std::clamp needs minimum no
    // greater than maximum.
    config.set(info->key, std::clamp(config.get(info->key) + delta, minimum, maximum));
  };
}

// Until the clipboard helpers of the selection code land, the command line reads and writes the
// clipboard directly, as plain Unicode text.
void fill_clipboard_hooks(editor_hooks& h) {
  // The shared helpers fold both ways and retry a clipboard another program holds open.
  h.set_clipboard = [](const std::string& text) { set_clipboard_data(text.c_str()); };
  // Reports success only when get_clipboard_data returns nonzero.
  h.get_clipboard = [](std::string& text) { return get_clipboard_data(text) != 0; };
  h.scrollback_has_selection = [] {
    auto* s = scrollback();
    return s && s->selection.selecting;
  };
  h.scrollback_clear_selection = [] {
    if (auto* s = scrollback()) s->selection.selecting = false;
    // The flag alone does not redraw, so the display is repainted without erasing the background
    // to remove the highlight.
    if (krel_main_ansi_display* d = main_output_window()) d->Refresh(false);
  };
  // The middle button over the scrollback pastes into the command line.
  tavik_ansi_window::paste_handler() = [] {
    // paste_handler is one shared slot; this assignment replaces any handler set before.
    if (tavik_command_line_editor* editor = main_command_line()) editor->manual_clipboard_paste();
  };
}

void place_input_window(krel_mw& mw) {
  krel_input_window* input = state().input_window;
  if (!input) return;
  wxSize size = mw.GetClientSize();
  // The upper bound is raised to at least 24 so the clamp range stays valid when the client area
  // is shorter than that; with a 600 pixel client and a stored height of 100 the input window sits
  // at y 500.
  int height = std::clamp(TConfig::instance().get_input_height(), 24, std::max(24, size.GetHeight()));
  input->SetSize(0, size.GetHeight() - height, size.GetWidth(), height);
  if (krel_main_ansi_display* d = main_output_window()) {
    // The scrollback takes the rest above the input window, never less than 1 pixel high.
    d->SetSize(0, 0, size.GetWidth(), std::max(1, size.GetHeight() - height));
  }
}

}  // namespace

command_entry_links& command_entry() { return state().links; }
editor_hooks& command_line_editor_hooks() { return state().hooks; }
krel_input_window* main_input_window() { return state().input_window; }
tavik_command_line_editor* main_command_line() {
  // Null until the build hook has created the input window and again after it is destroyed.
  return state().input_window ? &state().input_window->editor() : nullptr;
}
control_commands* main_control_commands() { return &state().commands; }

void process_command_line(const char* text, int echo) {
  // Typed lines, button commands and dialog answers all end here, in one control_commands
  // instance.
  state().commands.process_command_line(text, echo);
}

void install_command_line_hooks() {
  // The hooks are filled before the input window is built from them.
  fill_scrollback_hooks(state().hooks);
  fill_clipboard_hooks(state().hooks);
  fill_setting_hooks(state().hooks);
  krel_shell_hooks& hooks = shell_hooks();
  auto previous_children = hooks.build_main_window_children;
  hooks.build_main_window_children = [previous_children](krel_mw& mw) {
    // The earlier hook runs first, so the main output window exists before the input window is
    // placed below it.
    if (previous_children) previous_children(mw);
    auto* input = new krel_input_window(&mw, wxID_ANY, state().hooks);
    state().input_window = input;
    input->Bind(wxEVT_DESTROY, [input](wxWindowDestroyEvent& e) {
      // Only the input window's own destruction clears the pointer; Skip lets other destroy
      // handlers still run.
      if (e.GetEventObject() == input) state().input_window = nullptr;
      e.Skip();
    });
    // Keypad walking is read from the configuration once, when the window is created.
    input->editor().set_keypad_walking(TConfig::instance().get_keypad_walking() != 0);
    place_input_window(mw);
  };
  auto previous_layout = hooks.layout_widgets;
  hooks.layout_widgets = [previous_layout](krel_mw& mw) {
    // The earlier layout hook sizes the scrollback to the whole client area; placing the input
    // window after it shrinks the scrollback, and the reverse order would leave the scrollback
    // covering the input window.
    if (previous_layout) previous_layout(mw);
    place_input_window(mw);
  };
  hooks.focus_command_line = [](krel_mw&) {
    if (tavik_command_line_editor* editor = main_command_line()) editor->SetFocus();
  };
  hooks.send_command = [](krel_mw&, const char* text, bool echo) {
    // The hook's bool maps to echo 1 or 0.
    process_command_line(text, echo ? 1 : 0);
  };
}
