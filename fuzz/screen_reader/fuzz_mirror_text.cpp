// Any bytes as the mirror's lines: the input is cut at each newline and each piece's first byte
// picks the call (server line, prompt or own line). The edits, applied in character positions as
// the text control applies them, must always give the model's own text, which must be valid
// UTF-8 without control characters but tab and line ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/widgets/screen_reader/mirror_text.h"

namespace {

// Code point starts of valid UTF-8 (the model promises nothing else).
std::string apply(std::string text, const mirror_edit& edit) {
  auto byte_at = [&](long chars) {
    size_t i = 0;
    for (long seen = 0; i < text.size(); ++i) {
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == chars) break;
    }
    return i;
  };
  if (edit.cut_tail_from >= 0) text.erase(byte_at(edit.cut_tail_from));
  text += edit.append;
  text.erase(0, byte_at(edit.cut_head));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  mirror_text model;
  std::string control;
  while (!input.empty()) {
    size_t end = input.find('\n');
    std::string_view piece = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (piece.empty()) continue;
    std::string_view line = piece.substr(1);
    mirror_edit edit = piece[0] % 3 == 0   ? model.add_server_line(line)
                       : piece[0] % 3 == 1 ? model.show_prompt(line)
                                           : model.add_own_line(line);
    control = apply(std::move(control), edit);
    if (control != model.text()) abort();
    if (model.line_count() > mirror_text::max_lines) abort();
  }
  std::string text = model.text();
  for (char c : text) {
    if (c == '\n') continue;
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') abort();
  }
  if (mirror_text::clean(text) != text) {
    // Cleaning valid text changes nothing but the line ends it drops.
    std::string without_ends;
    for (char c : text) if (c != '\n') without_ends += c;
    if (mirror_text::clean(text) != without_ends) abort();
  }
  return 0;
}
