/*
 * Answers the dispatch for the main window. Title, layout and command lines go to the window's
 * services, the play state and the status-report flag are kept here, and named displays and
 * channel copies go to whatever part offered them.
 */
#include "client/shell/main_window_dispatch.h"

#include <wx/frame.h>
#include <wx/utils.h>

#include <utility>

#include "client/widgets/main_window_part.h"

main_window_dispatch::main_window_dispatch(main_window_services& window, hooks hooks)
    : window_(window), hooks_(std::move(hooks)) {}

// The new state is stored before the hook runs, so anything the hook calls that reads play_state()
// already sees it.
void main_window_dispatch::set_play_state(::play_state state) {
  play_state_ = state;
  if (hooks_.play_state_changed) hooks_.play_state_changed(state);
}

void main_window_dispatch::set_title(const char* title) {
  window_.frame().SetTitle(wxString::FromUTF8(title ? title : ""));
}

void main_window_dispatch::request_layout() { window_.request_layout(); }

void main_window_dispatch::process_command_line(const char* text, int echo) {
  window_.process_command_line(text, echo);
}

void main_window_dispatch::ring_bell() { wxBell(); }


output_display* main_window_dispatch::find_named_display(const char* name) {
  return named_displays_ ? named_displays_->find_window_display(name) : nullptr;
}

// With no channel part offered, channel messages stay in the main output.
bool main_window_dispatch::channel_messages_in_main_output() {
  return channel_copy_ ? channel_copy_->in_main_output() : true;
}
