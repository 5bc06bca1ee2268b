/*
 * Keeps the twelve hint buttons as data. setup_button reads a "bN" or "bNt" tag through
 * parse_button_tag and sets a tooltip, a definition, or clears the entry. Server texts are cut to
 * button_text_limit by limited. show_disconnected_hints replaces everything with the client's own
 * Connect and Quit buttons. lay_out_hint_buttons turns the enabled flags into positions in a
 * column.
 */
#include "client/widgets/hint_buttons/hint_buttons_model.h"

#include "client/events/button_tags.h"
#include "core/log.h"

namespace {

// Server text kept to what a button holds; the cut is logged so a too-long label is not a mystery.
std::string limited(std::string text, const char* what, int number) {
  if (text.size() > button_text_limit) {
    if (debug_level > 1)
      log_printf("Warning in krel_hint_buttons::setup_button(), %s of button %d is %zu characters, cut to %zu.\n", what,
                 number, text.size(), button_text_limit);
    text.resize(button_text_limit);
  }
  return text;
}

}  // namespace

hint_buttons_model::setup_result hint_buttons_model::setup_button(const char* tag, const char* text) {
  button_tag parsed = parse_button_tag(tag);
  bool is_hint = parsed.kind == button_tag_kind::hint || parsed.kind == button_tag_kind::hint_tooltip;
  // Tags that are not hint tags, and numbers above count, are rejected before the array is indexed
  // at number - 1.
  if (!is_hint || parsed.number > count) {
    if (debug_level > 1)
      log_printf("Warning in krel_hint_buttons::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                 parsed.number);
    return setup_result::bogus;
  }
  hint_button_entry& b = buttons[static_cast<size_t>(parsed.number - 1)];
  if (!text) text = "";
  if (parsed.kind == button_tag_kind::hint_tooltip) {
    b.tooltip = limited(text, "tooltip", parsed.number);
    return setup_result::tooltip;
  }
  if (!*text) {
    // An empty definition resets the whole entry, tooltip included, which disables the button.
    b = hint_button_entry{};
    return setup_result::cleared;
  }
  // A new definition starts without a tooltip; the server sends "bNt" after it.
  b.tooltip.clear();
  const char* cursor = text;
  // The first line is the label and the next one the command; with no command line, or an empty
  // one, the label is sent, so "Look" alone sends "Look".
  b.label = limited(take_button_line(cursor), "label", parsed.number);
  std::string command = *cursor ? take_button_line(cursor) : std::string();
  b.command = limited(command.empty() ? b.label : command, "command", parsed.number);
  b.enabled = true;
  b.lit = true;
  b.server_defined = true;
  return setup_result::defined;
}

void hint_buttons_model::reset_all() {
  for (hint_button_entry& b : buttons) b = hint_button_entry{};
}

void hint_buttons_model::show_disconnected_hints() {
  reset_all();
  // The fields in order are label, command, tooltip, enabled and lit; server_defined stays false
  // for these two.
  buttons[0] = {"Connect", "connect",
                "You are currently not connected to the game\nserver.  To connect, press this button or\ntype "
                "'connect' into the command window.",
                true, true};
  // Index 11 is the twelfth button, so Quit sits at the bottom of the column.
  buttons[11] = {"Quit", "quit",
                 "You are currently not connected to the game\nserver.  To exit this program, you can press this\n"
                 "button or type 'quit' into the command window.",
                 true, true};
}

std::array<hint_button_place, hint_buttons_model::count> lay_out_hint_buttons(int x, int y,
                                                                               const hint_buttons_model& model) {
  std::array<hint_button_place, hint_buttons_model::count> places;
  bool previous_hidden = true;  // the first shown button gets the gap as well
  for (int i = 0; i < hint_buttons_model::count; ++i) {
    if (!model.buttons[static_cast<size_t>(i)].enabled) {
      previous_hidden = true;
      continue;
    }
    // With buttons 1 and 3 enabled from y = 0, button 1 is placed at 16 and button 3 at 16 + 33 +
    // 16 = 65.
    if (previous_hidden) y += 16;
    places[static_cast<size_t>(i)] = {true, x, y};
    y += 33;
    previous_hidden = false;
  }
  return places;
}
