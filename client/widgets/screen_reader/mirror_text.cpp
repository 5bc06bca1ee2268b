/*
 * Keeps the mirrored output as cleaned lines, each with its code-point count, plus a running total
 * equal to the control's length. The public calls use open_ and the two saved prompt strings to
 * choose whether a line is appended, replaces the open prompt, or loses a repeated prompt prefix.
 * append_line, replace_last and trim then build the mirror_edit and keep the counts in step.
 */
#include "client/widgets/screen_reader/mirror_text.h"

namespace {

long count_chars(std::string_view utf8) {
  long count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), which on valid UTF-8 is one per
  // code point: C3 A9 counts 1.
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

// Length of a valid UTF-8 sequence starting at text[i] (no overlongs, no surrogates, at most
// U+10FFFF), or 0.
size_t sequence_length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t length = 0;
  // These bound the second byte: E0 below A0 and F0 below 90 are overlong forms, ED above 9F would
  // encode a surrogate, and F4 above 8F would pass U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string mirror_text::clean(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      if ((c >= 0x20 && c != 0x7F) || c == '\t') out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (size_t length = sequence_length(raw, i)) {
      out.append(raw.substr(i, length));
      i += length;
    } else {
      // Each bad byte becomes one U+FFFD and the scan resumes at the next byte: E2 82 41 gives two
      // replacements, then A.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

std::string mirror_text::text() const {
  std::string out;
  for (const line& l : lines_) {
    if (&l != &lines_.front()) out += '\n';
    out += l.text;
  }
  return out;
}

mirror_edit mirror_text::add_server_line(std::string_view raw) {
  std::string cleaned = clean(raw);
  if (open_) {
    open_ = false;
    // A prompt "> " followed by the line "> look" replaces the prompt line rather than adding a
    // second one.
    if (cleaned.starts_with(open_prompt_)) return replace_last(std::move(cleaned));
    return append_line(std::move(cleaned));
  }
  if (!closed_prompt_.empty()) {
    // The saved prompt is taken out whether or not it matches, so only the server's first line
    // after the own line is compared.
    std::string closed = std::move(closed_prompt_);
    closed_prompt_.clear();
    if (cleaned.starts_with(closed)) {
      if (cleaned.size() == closed.size()) return {};
      return append_line(cleaned.substr(closed.size()));
    }
  }
  return append_line(std::move(cleaned));
}

mirror_edit mirror_text::show_prompt(std::string_view raw) {
  std::string cleaned = clean(raw);
  closed_prompt_.clear();
  open_prompt_ = cleaned;
  if (open_) return replace_last(std::move(cleaned));
  open_ = true;
  return append_line(std::move(cleaned));
}

mirror_edit mirror_text::add_own_line(std::string_view raw) {
  if (open_) {
    open_ = false;
    closed_prompt_ = std::move(open_prompt_);
    open_prompt_.clear();
  }
  return append_line(clean(raw));
}

mirror_edit mirror_text::append_line(std::string cleaned) {
  mirror_edit edit;
  const long chars = count_chars(cleaned);
  edit.append.reserve(cleaned.size() + 1);
  if (!lines_.empty()) {
    edit.append.push_back('\n');
    ++total_chars_;
  }
  edit.append.append(cleaned);
  total_chars_ += chars;
  lines_.push_back({std::move(cleaned), chars});
  trim(edit);
  return edit;
}

mirror_edit mirror_text::replace_last(std::string cleaned) {
  mirror_edit edit;
  line& last = lines_.back();
  // Cuts from the start of the last line and keeps the separator before it: a total of 50 with a
  // 7-character last line cuts from 43.
  edit.cut_tail_from = total_chars_ - last.chars;
  const long chars = count_chars(cleaned);
  total_chars_ += chars - last.chars;
  edit.append = cleaned;
  last = {std::move(cleaned), chars};
  return edit;
}

void mirror_text::trim(mirror_edit& edit) {
  while (lines_.size() > max_lines) {
    const long gone = lines_.front().chars + 1;  // with the separator after it
    edit.cut_head += gone;
    total_chars_ -= gone;
    lines_.pop_front();
  }
}
