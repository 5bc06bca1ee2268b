#include "client/input/command_line_editor_logic.h"

#include "client/input/game_text_fold.h"
#include "client/input/key_tables.h"
#include "core/log.h"

void editor_targets::not_there(const char* name) {
  if (debug_level > 2) log_printf("tavik_command_line_editor: no handler for %s yet.\n", name);
}

namespace {

bool is_char(const key_press& p, int c) { return p.key == input_key::character && p.character == c; }

}  // namespace

bool command_line_editor_logic::held() { return targets_.scrollback_is_held(); }

// Without channel tabs there is no channel display to hold, so it counts as following.
bool command_line_editor_logic::channel_follows() {
  return targets_.channel_follows_new_text();
}

void command_line_editor_logic::release_hold() {
  if (held()) targets_.scrollback_release();
}

int command_line_editor_logic::wheel_lines(int count) {
  if (count == 0) return 0;
  targets_.scrollback_hold();
  targets_.scrollback_scroll_lines(count < 0 ? -3 : 3);
  return 1;
}

int command_line_editor_logic::send_line(const std::string& text) {
  release_hold();
  targets_.process_command_line(text, 1);
  return 1;
}

int command_line_editor_logic::keypad_command(int code, bool repeat) {
  const char* command = keypad_walking_command(code);
  if (!command) return 0;
  if (repeat) return 1;  // a held key walks one step
  release_hold();
  targets_.process_command_line(std::string(command), 1);
  return 1;
}

int command_line_editor_logic::control_key(const key_press& press, edit_line& line) {
  if (press.control) {
    if (int consumed = control_held_key(press, line); consumed >= 0) return consumed;
  }
  return plain_key(press, line);
}

// Returns 1 or 0 for a key of the Control table, -1 for a key the table does not have.
int command_line_editor_logic::control_held_key(const key_press& p, edit_line& line) {
  // With Shift these keys size the part that claims them; the command line keeps them either way.
  if (is_char(p, '+') || is_char(p, '=') || p.key == input_key::keypad_plus) {
    if (!p.shift) targets_.step_text_font(1);
    return 1;
  }
  if (is_char(p, '-') || is_char(p, '_') || p.key == input_key::keypad_minus) {
    if (!p.shift) targets_.step_text_font(-1);
    return 1;
  }
  if (p.key == input_key::character && p.character >= '0' && p.character <= '9') {
    // Control and a digit alone belongs to the server's windows, and with Shift most digits switch
    // a part's setting (the parts claim those keys); the scrollback's bar is the shell's own.
    if (!p.shift) return 1;
    if (p.character == '9') {
      targets_.toggle_setting("mw_scrollbar_enable");
      return 1;
    }
    return -1;
  }
  if (p.key == input_key::character) {
    switch (p.character) {
      case 'C':
        if (!line.text().empty()) {
          // A password typed in hidden mode never goes to the clipboard.
          if (!model_.is_hidden()) {
            targets_.set_clipboard(utf8_from_wide(line.text()));
          }
          long at = line.cursor();
          line.remove_selection();
          line.set_cursor(at);
        } else if (targets_.scrollback_has_selection()) {
          targets_.scrollback_clear_selection();
        } else {
          targets_.send_to_server(std::string("\x03"));
          release_hold();
        }
        return 1;
      case 'D':
        line.set_text(L"");
        targets_.send_to_server(std::string("\x03"));
        release_hold();
        return 1;
      case '\\':
        line.set_text(L"");
        targets_.send_to_server(std::string("\x1a"));
        release_hold();
        return 1;
      case 'K':
        line.set_text(L"");
        return 1;
      case 'F':
        targets_.scrollback_find();
        return 1;
      case 'Q':
        if (held()) {
          targets_.scrollback_release();
        } else if (!channel_follows()) {
          targets_.channel_release();
        }
        return 1;
      case 'S':
      case 'Z':
        targets_.scrollback_hold();
        return 1;
      case 'V':
        manual_clipboard_paste(line);
        return 1;
      case '[':
      case ']':
        // Without Shift these are the map's zoom keys, which the map part claims.
        if (p.shift) {
          targets_.adjust_setting("input_height", p.character == '[' ? -12 : 12,
               24, 800);
        }
        return 1;
      case '{':
      case '}':
        targets_.adjust_setting("input_height", p.character == '{' ? -12 : 12,
             24, 800);
        return 1;
      default:
        return -1;
    }
  }
  if (p.key == input_key::up || p.key == input_key::down) {
    int direction = p.key == input_key::up ? -1 : 1;
    targets_.scrollback_hold();
    if (p.shift) {
      targets_.scrollback_scroll_lines(2 * direction);
    } else {
      targets_.scrollback_scroll_half_page(direction);
    }
    return 1;
  }
  if ((p.key == input_key::page_up || p.key == input_key::page_down) && p.shift) {
    targets_.scrollback_hold();
    targets_.scrollback_scroll_lines(p.key == input_key::page_up ? -2 : 2);
    return 1;
  }
  return -1;
}

int command_line_editor_logic::plain_key(const key_press& p, edit_line& line) {
  switch (p.key) {
    case input_key::escape:
      targets_.cancel_reconnect();
      if (held()) {
        targets_.scrollback_release();
      } else if (channel_follows()) {
        line.set_text(L"");
        targets_.scrollback_clear_selection();
        targets_.channel_clear_selection();
      } else {
        targets_.channel_release();
      }
      return 1;
    case input_key::page_up:
      targets_.scrollback_hold();
      targets_.scrollback_scroll_half_page(-1);
      return 1;
    case input_key::page_down:
      targets_.scrollback_scroll_half_page(1);
      return 1;
    case input_key::function:
      return function_key(p);
    default:
      if (!targets_.locking_scrollback_enable()) release_hold();
      return 0;
  }
}

int command_line_editor_logic::function_key(const key_press& p) {
  if (!targets_.logged_in()) return 0;
  std::string word = function_key_alias(p);
  if (word.empty()) return 0;
  targets_.process_command_line(word, 0);
  release_hold();
  return 1;
}

void command_line_editor_logic::manual_clipboard_paste(edit_line& line) {
  if (debug_level > 1) log_printf("krel_command_line_input::manual_clipboard_paste()\n");
  std::string clipboard;
  if (!targets_.get_clipboard(clipboard)) return;
  // Folded here as well, whatever the clipboard helper did: only game text and line feeds may
  // reach the entry and so the server.
  model_.paste(line, fold_to_game_text(clipboard.c_str(), pasted_text_fold_bytes));
}
