/*
 * Turns a server's function-key definition into an outcome and a label. It also splits a label
 * into two lines that fit a button, computes the buttons' squares and draws their pictures. Widths
 * are summed glyph by glyph in the prerendered font. Both lines are cut to the button width minus
 * 2, which is the x at which the text is drawn.
 */
#include "client/widgets/fkey_buttons/fkey_buttons_model.h"

#include <cstdio>

#include "client/events/button_tags.h"
#include "core/log.h"

fkey_setup parse_fkey_setup(const char* tag, const char* text) {
  fkey_setup setup;
  button_tag parsed = parse_button_tag(tag);
  // The number is kept even on a bogus or ignored result.
  setup.number = parsed.number;
  if (parsed.kind != button_tag_kind::fkey || parsed.number > 12) {
    if (debug_level > 1)
      log_printf("Warning in krel_fkey_manager::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                 parsed.number);
    setup.outcome = fkey_setup::result::bogus;
    return setup;
  }
  if (parsed.number > fkey_button_count) return setup;  // 9..12: keys the panel does not show
  // Missing text counts as empty, and leading newlines are skipped, so text made only of newlines
  // resets the button.
  if (!text) text = "";
  while (*text == '\n') ++text;
  if (!*text) {
    setup.outcome = fkey_setup::result::reset;
    return setup;
  }
  const char* cursor = text;
  setup.label = take_button_line(cursor);
  if (setup.label.size() > button_text_limit) {
    if (debug_level > 1)
      log_printf("Warning in krel_fkey_manager::setup_button(), label of button %d is %zu characters, cut to %zu.\n",
                 parsed.number, setup.label.size(), button_text_limit);
    setup.label.resize(button_text_limit);
  }
  setup.outcome = fkey_setup::result::defined;
  return setup;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int text_width(const std::string& text, const krel_prerendered_font& font) {
  int width = 0;
  // Bytes above 127 are measured as their low seven bits.
  for (char c : text) width += font.char_size((unsigned char)c & 127).width;
  return width;
}

// The longest prefix of text that fits in width pixels.
std::string cut_to_fit(const std::string& text, int width, const krel_prerendered_font& font) {
  std::string out;
  int used = 0;
  for (char c : text) {
    int w = font.char_size((unsigned char)c & 127).width;
    // The first character that does not fit ends the prefix, even if a narrower one follows.
    if (used + w > width) break;
    used += w;
    out += c;
  }
  return out;
}

}  // namespace

fkey_label_lines split_fkey_label(const std::string& label, int width, const krel_prerendered_font& font) {
  std::string text = label;
  // Tabs and newlines become spaces, so a label of several lines flows as one text.
  for (char& c : text)
    if (blank(c)) c = ' ';
  const int room = width - 2;
  fkey_label_lines lines;
  // Ends of the words: line 1 is the longest run of whole words that fits.
  size_t line1_end = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t first_word_end = std::string::npos;
  while (i < text.size()) {
    while (i < text.size() && text[i] != ' ') ++i;
    if (first_word_end == std::string::npos) first_word_end = i;
    if (text_width(text.substr(0, i), font) > room) break;
    line1_end = i;
    while (i < text.size() && text[i] == ' ') ++i;
  }
  std::string rest;
  if (line1_end == 0 && first_word_end != std::string::npos && first_word_end > 0) {
    // The first word alone is too wide: it is cut, and line 2 starts with the second word.
    lines.line1 = cut_to_fit(text.substr(0, first_word_end), room, font);
    rest = text.substr(first_word_end);
  } else {
    lines.line1 = text.substr(0, line1_end);
    rest = text.substr(line1_end);
  }
  size_t start = 0;
  while (start < rest.size() && rest[start] == ' ') ++start;
  std::string line2 = cut_to_fit(rest.substr(start), room, font);
  if (line2.size() > 98) line2.resize(98);
  for (int k = 0; k < 3 && !line2.empty() && line2.back() == ' '; ++k) line2.pop_back();
  lines.line2 = line2;
  return lines;
}

fkey_rect fkey_button_rect(int x, int y, int height, int index) {
  // Example: height 46 gives side 41, so button 2 starts at x + 3 + 2 × 44 = x + 91.
  int side = height - 5 < 1 ? 1 : height - 5;
  return {x + 3 + index * (side + 3), y + 3, side};
}

void draw_fkey_picture(krel_bitmap& bitmap, const krel_button_theme& theme, krel_button_picture picture, bool defined,
                       int number, const fkey_label_lines& lines, const krel_prerendered_font& small_font) {
  // The function-key pictures use other slots than a plain button: undefined buttons look
  // disabled until hovered, and the pressed pictures are those of a push button.
  krel_button_theme t = theme;
  // Slots are changed only in the copy t, never in the caller's theme.
  krel_rgb text = theme.colour[2];
  switch (picture) {
    case picture_normal:
      if (!defined) t.colour[1] = theme.colour[19];
      text = theme.colour[2];
      break;
    case picture_normal_hover:
      if (!defined) {
        t.colour[4] = theme.colour[6];
        t.colour[3] = theme.colour[8];
      }
      text = theme.colour[5];
      break;
    case picture_on:
    case picture_on_hover: text = theme.colour[13]; break;
    case picture_disabled: text = theme.colour[20]; break;
  }
  draw_button_picture(bitmap, t, picture, true, false, "", small_font);
  char caption[16];
  std::snprintf(caption, sizeof caption, "F%d", number);
  krel_text_extent caption_size = small_font.text_size(caption);
  bitmap.DrawTextTransparent(small_font.glyphs(), caption, 2, 2, krel_rgb(255, 255, 255));
  // An undefined button shows only its number.
  if (!defined) return;
  int line_height = small_font.text_size("f").height;
  int y1 = caption_size.height;
  bitmap.DrawTextTransparent(small_font.glyphs(), lines.line1.c_str(), 2, y1, text);
  bitmap.DrawTextTransparent(small_font.glyphs(), lines.line2.c_str(), 2, y1 + line_height - 2, text);
}
