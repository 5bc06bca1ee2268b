/*
 * Implements the command line's behaviour over the abstract edit_line and command_line_handler, so
 * it runs without the toolkit. key_down is the one entry for presses: after the parts' shortcuts
 * it tries Tab completion, keypad walking, whole-selection routing, edge checks, Enter and
 * history, and passes what is left to the handler's control_key. send folds and remembers the
 * typed line before handing it on, and the UTF-8 conversions join the wide entry text to byte
 * strings.
 */
#include "client/input/command_line_model.h"

#include <cstdint>

#include "client/input/game_text_fold.h"
#include "client/input/key_tables.h"
#include "core/log.h"

namespace {

// Left and Right count as Home and End, so they too are swallowed at the text's edges; with
// push-through, Left also leaves a whole selection for the start.
bool is_home_key(input_key k) {
  return k == input_key::home || k == input_key::left || k == input_key::keypad_home;
}
bool is_end_key(input_key k) {
  return k == input_key::end || k == input_key::right || k == input_key::keypad_end;
}
// Only these keys keep acting while Control is held; any other held Control combination acts once.
bool repeats_with_control(input_key k) {
  return k == input_key::backspace || k == input_key::up || k == input_key::down ||
         k == input_key::page_up || k == input_key::page_down;
}

}  // namespace

bool command_line_model::key_down(const key_press& press, edit_line& line,
                                  command_line_handler& handler) {
  // A modifier on its own is no key of the player's: it neither counts as a press nor releases
  // a held scrollback on its way to a Control or Shift shortcut.
  if (press.key == input_key::modifier) return false;
  // A second key-down before key_up means toolkit auto-repeat.
  bool repeat = key_down_seen_;
  key_down_seen_ = true;
  bool auto_repeat_with_control =
      repeat && press.control && last_key_had_control_ && same_key(press, last_key_);
  last_key_ = press;
  last_key_had_control_ = press.control;
  // A part's Control shortcut held down acts once, as the command line's own Control keys do.
  const bool held_control = auto_repeat_with_control && !repeats_with_control(press.key);
  if (shortcuts && !held_control && shortcuts->run(press)) return true;

  if (press.key == input_key::tab && !press.control && !press.alt) {
    // What is typed at the password prompt is never completed, nor offered as a completion.
    if (!hidden) completion_.step(line, words, press.shift ? -1 : 1);
    return true;
  }
  // Any key but plain Tab ends the completion cycle before it acts.
  completion_.accept();

  if (keypad_walking && !press.control && !press.shift) {
    int code = keypad_walking_code(press.key);
    // Code 0 means no walking key; if the handler declines, the key goes on to normal editing.
    if (code && handler.keypad_command(code, repeat)) return true;
  }
  if (line.whole_text_selected() && !line.text().empty() &&
      route_with_whole_text_selected(press, line)) {
    return true;
  }
  // An edge press is reported consumed, so neither the handler nor the control acts on it.
  if (cursor_at_edge_consumes(press, line)) return true;
  if ((press.key == input_key::enter || press.key == input_key::keypad_enter)) {
    // Control-Enter adds a line break, building a multi-line command; plain Enter sends.
    if (press.control) {
      line.insert_text(L"\n");
    } else {
      send(line, handler);
    }
    return true;
  }
  if (!press.control && press.key == input_key::up) {
    history_up(line);
    return true;
  }
  if (!press.control && press.key == input_key::down) {
    history_down(line);
    return true;
  }
  // A held Control combination reaches control_key only once, so Control-C held down acts a single
  // time.
  if (held_control) return true;
  return handler.control_key(press, line) != 0;
}

bool command_line_model::route_with_whole_text_selected(const key_press& press, edit_line& line) {
  if (pushthrough && is_home_key(press.key)) {
    line.remove_selection();
    line.set_cursor(0);
    return true;
  }
  if (press.key == input_key::up && !press.control) {
    if (!press.shift) {
      line.remove_selection();
      // history_up changes entries only with the cursor at the end; elsewhere it would just move
      // within the text.
      line.set_cursor(static_cast<long>(line.text().size()));
      // The text on display is the command just sent; the first Up shows the one before it.
      history_up(line);
      // Both calls run with the cursor at the end, so one Up here moves two entries.
      history_up(line);
    }
    return true;
  }
  return false;
}

bool command_line_model::cursor_at_edge_consumes(const key_press& press,
                                                 const edit_line& line) const {
  long at = line.cursor();
  // With a selection, Backspace at 0 still deletes it and is not consumed.
  if (press.key == input_key::backspace) return at == 0 && !line.has_selection();
  if (is_end_key(press.key)) return at >= static_cast<long>(line.text().size());
  if (is_home_key(press.key)) return at == 0;
  return false;
}

void command_line_model::send(edit_line& line, command_line_handler& handler) {
  std::string text = fold_to_game_text(utf8_from_wide(line.text()).c_str(), typed_line_fold_bytes);
  auto& list = histories.current();
  // Empty lines, lines of history_line_limit bytes or more after folding, and hidden lines are
  // sent but not remembered; remembering resets position to 1 with an empty entry 1, so the next
  // Up starts from the newest.
  if (!text.empty() && text.size() < static_cast<size_t>(history_line_limit) && !hidden) {
    list.remember(text);
    words.add_typed_line(text);
    list.position = 1;
    list.set_entry(1, "");
  }
  // A password must not stay in the entry, not even selected for push-through.
  if (pushthrough && !hidden) {
    line.select_all();
  } else {
    line.set_text(L"");
  }
  // Even an empty line reaches the handler, so a bare Enter still sends.
  handler.send_line(text);
}

void command_line_model::history_up(edit_line& line) {
  std::wstring text = line.text();
  long at = line.cursor();
  // Inside the text Up only moves to the line break before the cursor, or to 0. Example: with
  // 'ab\ncd' and the cursor at 4 the break at 2 is found; from 2 the search finds none and goes to
  // 0.
  if (at < static_cast<long>(text.size())) {
    size_t brk = at > 0 ? text.rfind(L'\n', at - 1) : std::wstring::npos;
    line.set_cursor(brk == std::wstring::npos ? 0 : static_cast<long>(brk));
    return;
  }
  if (hidden) return;  // what is typed while hidden is never put aside into the history
  auto& list = histories.current();
  if (list.position >= list.last_index() || !list.entry(list.position) ||
      !list.entry(list.position + 1)) {
    return;
  }
  // Entry 1 holds the line being typed, saved before stepping away so Down can bring it back.
  if (list.position == 1) {
    if (!list.entry(1)) {
      if (debug_level > 0) log_printf("Error in history_up(), entry 1 null?\n");
      return;
    }
    list.set_entry(1, utf8_from_wide(text));
  }
  ++list.position;
  line.set_text(wide_from_utf8(*list.entry(list.position)));
}

void command_line_model::history_down(edit_line& line) {
  std::wstring text = line.text();
  long at = line.cursor();
  // Inside the text Down moves just past the next break, or to the end: with 'ab\ncd' and the
  // cursor at 0 it goes to 3.
  if (at < static_cast<long>(text.size())) {
    size_t brk = text.find(L'\n', at);
    line.set_cursor(brk == std::wstring::npos ? static_cast<long>(text.size())
                                              : static_cast<long>(brk + 1));
    return;
  }
  if (hidden) return;
  auto& list = histories.current();
  // Nothing is newer than position 1, so Down just empties the line.
  if (list.position < 1) {
    line.set_text(L"");
    return;
  }
  if (list.position == 1) list.set_entry(1, utf8_from_wide(text));
  --list.position;
  const std::string* shown = list.entry(list.position);
  line.set_text(shown ? wide_from_utf8(*shown) : std::wstring());
}

void command_line_model::paste(edit_line& line, const std::string& game_text) {
  line.insert_text(wide_from_utf8(game_text));
}

void command_line_model::wheel(int rotation, int step, command_line_handler& handler) {
  // Division truncates toward zero, so totals from -119 to 119 with step 120 count as 0. Example
  // from 0: +60 crosses nothing, a further +60 gives before 0, after 1 and a count of -1, which
  // the editor scrolls up.
  if (step <= 0) return;
  int before = wheel_total_ / step;
  wheel_total_ += rotation;
  int crossed = before - wheel_total_ / step;
  if (crossed) handler.wheel_lines(crossed);
}

std::string utf8_from_wide(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    // Values past 0x10FFFF and surrogate values become U+FFFD. Example: 0xE9 is below 0x800 and
    // encodes as 0xC3 0xA9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::wstring wide_from_utf8(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes; a stray continuation byte becomes
    // U+FFFD.
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    if (b >= 0x80 && b < 0xC0) extra = 0, c = 0xFFFD;
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      auto n = static_cast<unsigned char>(text[i]);
      // A sequence cut short keeps the bits gathered so far, and the byte that broke it starts the
      // next character. Example: 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      if ((n & 0xC0) != 0x80) break;
      c = (c << 6) | (n & 0x3F);
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}
