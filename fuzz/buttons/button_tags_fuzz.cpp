// A server's button tag: the bytes up to the first NUL are the tag name, the rest its text. Both
// models take it; whatever they keep stays within the button limits and the label lines fit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/widgets/fkey_buttons/fkey_buttons_model.h"
#include "client/events/button_tags.h"
#include "client/widgets/hint_buttons/hint_buttons_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto font = make_block_font(5, 9);
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string name = input.substr(0, nul);
  std::string text = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  text = text.c_str();  // the dispatch hands the text on as a C string

  hint_buttons_model hints;
  hints.setup_button(name.c_str(), text.c_str());
  for (const hint_button_entry& b : hints.buttons) {
    if (b.label.size() > button_text_limit || b.command.size() > button_text_limit) std::abort();
    if (b.label.find('\n') != std::string::npos || b.command.find('\n') != std::string::npos) std::abort();
  }
  fkey_setup setup = parse_fkey_setup(name.c_str(), text.c_str());
  if (setup.label.size() > button_text_limit) std::abort();
  if (setup.outcome == fkey_setup::result::defined && (setup.number < 1 || setup.number > fkey_button_count))
    std::abort();
  for (int width : {1, 20, 41, 97}) {
    fkey_label_lines lines = split_fkey_label(setup.label.empty() ? text.substr(0, 500) : setup.label, width, *font);
    if (lines.line2.size() > 98) std::abort();
    if (font->text_size(lines.line2.c_str()).width > std::max(width - 2, 0)) std::abort();
  }
  return 0;
}
