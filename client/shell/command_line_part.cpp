/*
 * Puts the command-line input window into the main frame and connects it both ways. create builds
 * the window and its editor, and attach subscribes to hub events that hide or show input, pick a
 * history, switch pushthrough, flash the frame and feed server lines to tab completion. Every path
 * reaches the editor through editor(), which is null until create and after the window's destroy
 * event, so those calls do nothing then. The editor_targets methods run the other way: the
 * editor's keys drive the scrollback, channel tab, configuration, clipboard and command sending
 * through the main window services stored in create.
 */
#include "client/shell/command_line_part.h"

#include <wx/frame.h>

#include <algorithm>

#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/events/events.h"
#include "client/display/clipboard.h"
#include "client/display/textctrl_window.h"
#include "client/input/input_window.h"
#include "client/layout/main_window_layout.h"
#include "client/widget_base/accessible_name.h"
#include "client/widget_base/embedded_window.h"
#include "client/widget_base/fonts.h"
#include "core/log.h"

void command_line_part::create(main_window_services& window) {
  window_ = &window;
  // The input window's parent is the frame, so wx destroys it with the frame; the part keeps only
  // a raw pointer and learns of the destruction from the handler below.
  input_window_ = new krel_input_window(&window.frame(), wxID_ANY, *this);
  input_window_->editor().model().shortcuts = window.shortcuts();
  set_accessible_name(input_window_->editor(), "Command line");
  // Clearing input_window_ here is what keeps editor(), apply_layout and flash_frame off a deleted
  // window; the object check ignores destroy events for any other window, and Skip lets other
  // handlers still see the event.
  input_window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == input_window_) input_window_ = nullptr;
    e.Skip();
  });
  // Applied at once so a new editor starts with the configured keypad walking and pushthrough.
  apply_command_line_settings();
}

void command_line_part::attach(event_hub& events) {
  // The handlers capture this, so the handles are kept in subscriptions alongside the part.
  subscriptions.push_back(events.subscribe<input_hidden_event>([this](const input_hidden_event& e) {
    if (e.hidden) hide_input();
    else show_input();
  }));
  subscriptions.push_back(
      events.subscribe<input_history_event>([this](const input_history_event& e) { select_history(e.name); }));
  subscriptions.push_back(events.subscribe<pushthrough_event>([this](const pushthrough_event& e) { set_pushthrough(e.on); }));
  subscriptions.push_back(serve_input_window_word(events, [this] { flash_frame(); }));
  // Tab completes from the lines the player saw; a line a trigger hid offers no words.
  subscriptions.push_back(events.subscribe<server_line_event>([this](const server_line_event& e) {
    tavik_command_line_editor* editor = this->editor();
    // The view takes the event's explicit length, so the text need not end in a NUL.
    if (editor && !e.hidden) editor->model().words.add_server_line(std::string_view(e.text, e.length));
  }));
}

// Nothing to describe; the command line's rectangle still arrives in layout_result.command_line.
void command_line_part::describe_for_layout(layout_parts&) {}

void command_line_part::apply_layout(const layout_result& result) {
  if (!input_window_) return;
  const layout_rect& r = result.command_line;
  input_window_->SetSize(r.x, r.y, r.width, r.height);
}

tavik_command_line_editor* command_line_part::editor() {
  return input_window_ ? &input_window_->editor() : nullptr;
}

void command_line_part::focus() {
  if (tavik_command_line_editor* e = editor()) e->SetFocus();
}

void command_line_part::setting_changed(character_config_key key, const character_config&) {
  if (key == character_config_key::keypad_walking || key == character_config_key::cmd_pushthrough) {
    apply_command_line_settings();
  }
}

void command_line_part::apply_all_settings(const character_config&) { apply_command_line_settings(); }

void command_line_part::apply_command_line_settings() {
  tavik_command_line_editor* e = editor();
  if (!e) return;
  const TConfig& config = window_->config();
  e->set_keypad_walking(config.get_keypad_walking() != 0);
  // Pushthrough needs both conditions: with the setting on but the play state not playing, the
  // editor gets false.
  bool playing = window_ && window_->current_play_state() == play_state::playing;
  e->set_pushthrough(playing && config.get_cmd_pushthrough() != 0);
}

// Pushthrough belongs to playing; the login event turns it on from the configuration.
void command_line_part::play_state_changed(play_state state) {
  // Entering playing leaves pushthrough unchanged; any other state forces it off.
  if (state == play_state::playing) return;
  if (tavik_command_line_editor* e = editor()) e->set_pushthrough(false);
}

void command_line_part::hide_input() {
  if (tavik_command_line_editor* e = editor()) e->hide_input();
}

void command_line_part::show_input() {
  if (tavik_command_line_editor* e = editor()) e->show_input();
}

void command_line_part::select_history(const char* name) {
  if (tavik_command_line_editor* e = editor()) e->select_history(name);
}

void command_line_part::set_pushthrough(int on) {
  if (tavik_command_line_editor* e = editor()) e->set_pushthrough(on != 0);
}

void command_line_part::flash_frame() {
  // With no input window the flash is dropped, and only a debug level above 2 logs it.
  if (input_window_) input_window_->flash_frame();
  else if (debug_level > 2) log_printf("command_line_part::flash_frame() - no input window frame.\n");
}

// Looked up fresh on each call; null when there are no window services or no main output window,
// which makes every scrollback_* method below a no-op.
krel_textctrl_model* command_line_part::scrollback() {
  krel_main_ansi_display* d = window_ ? window_->main_output_window() : nullptr;
  return d ? &d->model() : nullptr;
}

bool command_line_part::scrollback_is_held() {
  krel_textctrl_model* s = scrollback();
  // Held means the model is not following new text; no scrollback counts as not held.
  return s && !s->is_following();
}

void command_line_part::scrollback_hold() {
  if (krel_textctrl_model* s = scrollback()) s->hold_view();
}

void command_line_part::scrollback_release() {
  if (krel_textctrl_model* s = scrollback()) s->follow_view();
}

void command_line_part::scrollback_scroll_lines(int lines) {
  if (krel_textctrl_model* s = scrollback()) s->scroll_lines(lines);
}

void command_line_part::scrollback_scroll_half_page(int direction) {
  // A negative direction pages up; zero or positive pages down.
  if (krel_textctrl_model* s = scrollback()) direction < 0 ? s->page_up() : s->page_down();
}

bool command_line_part::scrollback_has_selection() {
  krel_textctrl_model* s = scrollback();
  return s && s->selection.selecting;
}

void command_line_part::scrollback_find() {
  krel_main_ansi_display* d = window_ ? window_->main_output_window() : nullptr;
  if (d) d->request_find();
}

void command_line_part::scrollback_clear_selection() {
  if (krel_textctrl_model* s = scrollback()) s->selection.selecting = false;
  // Refresh(false) redraws without erasing the background so the cleared highlight goes.
  if (krel_main_ansi_display* d = window_ ? window_->main_output_window() : nullptr) d->Refresh(false);
}

channel_tab_keys* command_line_part::channel_tab() { return window_ ? window_->channel_tab() : nullptr; }

// Without channel tabs there is no held tab.
bool command_line_part::channel_follows_new_text() {
  channel_tab_keys* tab = channel_tab();
  return !tab || tab->follows_new_text();
}

void command_line_part::channel_release() {
  if (channel_tab_keys* tab = channel_tab()) tab->release_hold();
}

void command_line_part::channel_clear_selection() {
  if (channel_tab_keys* tab = channel_tab()) tab->clear_selection();
}

// Font size and settings changed from the keyboard are stored in the character configuration;
// the settings go through its setters, which apply them and ask for a layout like the menus do.
void command_line_part::step_text_font(int delta) {
  widget_look* look = source_look_of(&window_->frame());
  if (!look) return;
  int points = look->text_font().point_size + delta;
  // Sizes below 3 points are refused: at 3 points with delta -1 the result 2 returns with nothing
  // changed.
  if (points < 3) return;
  set_text_font_size(*look, points);  // tells every window, the command line included
  // After a size change the scrollback goes back to following the newest text.
  if (krel_textctrl_model* s = scrollback()) s->follow_view();
  TConfig& config = window_->config();
  // Keeps the configured font choice and stores only the new point size with it.
  config.set_font(krel_font_choice{config.get_font(), points});
}

void command_line_part::toggle_setting(const char* key) {
  TConfig& config = window_->config();
  // Any nonzero value becomes 0 and 0 becomes 1, so a stored 2 toggles to 0.
  config.set(key, config.get(key) ? 0 : 1);
}

void command_line_part::adjust_setting(const char* key, int delta, int minimum, int maximum) {
  TConfig& config = window_->config();
  // Clamped to the given range: 9 plus 5 with a maximum of 10 stores 10; std::clamp expects
  // minimum not above maximum.
  config.set(key, std::clamp(config.get(key) + delta, minimum, maximum));
}

bool command_line_part::cancel_reconnect() {
  return window_ && window_->cancel_reconnect();
}

bool command_line_part::logged_in() { return window_ && window_->current_play_state() == play_state::playing; }

// The shared helpers fold both ways and retry a clipboard another program holds open.
void command_line_part::set_clipboard(const std::string& text) { set_clipboard_data(text.c_str()); }

// The helper's nonzero result becomes true; game_text is filled by it.
bool command_line_part::get_clipboard(std::string& game_text) { return get_clipboard_data(game_text) != 0; }

void command_line_part::process_command_line(const std::string& text, int echo) {
  if (!window_) return;
  // Subscribers hear of the command before the main window processes the line.
  window_->router().events().publish(command_sent_event{});
  window_->process_command_line(text.c_str(), echo);
}

void command_line_part::send_to_server(const std::string& bytes) {
  if (window_) window_->send_to_server(bytes.c_str());
}

bool command_line_part::locking_scrollback_enable() {
  // Without window services locking scrollback counts as disabled.
  return window_ && window_->config().get(character_config_key::locking_scrollback_enable) != 0;
}
