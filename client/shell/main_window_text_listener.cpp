/*
 * Hands each call on: links to the main window, pastes to the command line's editor when it has
 * one, and link liveness to the configuration's url_hotlinking.
 */
#include "client/shell/main_window_text_listener.h"

#include "client/config/tconfig.h"
#include "client/input/command_line_editor.h"
#include "client/shell/command_line_part.h"

void main_window_text_listener::open_url(const char* url) { window_.open_url(url); }

void main_window_text_listener::paste_into_command_line() {
  if (tavik_command_line_editor* editor = command_line_.editor()) editor->manual_clipboard_paste();
}

bool main_window_text_listener::links_clickable() { return window_.config().get_url_hotlinking() != 0; }
