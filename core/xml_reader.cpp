/*
 * Pulls bytes through the virtual read_byte and cuts them into blocks ended by '<' or '>', keeping
 * a stack of open tag names to check each closing tag against. read_tag skips to the next '<' and
 * reads one tag block, pushing opening names and popping closing ones. read_data then reads the
 * element text; its '<' terminator is already consumed, so read_closing_tag reads only the rest of
 * the closing tag. skip_data reads tags until the stack falls below the depth at which it began.
 */
#include "core/xml_reader.h"

#include <cstring>

#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

namespace {
constexpr int subsystem = krel_subsystem_xml;
constexpr int closing_tag_capacity = 1000;
}  // namespace

// Latches the end, so read_byte is never called again once it has returned a negative value.
int krel_xml_reader::next_byte() {
  if (at_end_) return -1;
  int c = read_byte();
  if (c < 0) at_end_ = true;
  return c;
}

// Decodes '&lt;', '&gt;' and '&amp;' in place; the output never grows, so the write pointer can
// trail the read pointer. Any other '&', as in '&quot;', is copied as it stands.
void krel_xml_reader::compact_string(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    if (*in != '&') {
      *out++ = *in++;
      continue;
    }
    if (std::strncmp(in, "&lt;", 4) == 0) {
      *out++ = '<';
      in += 4;
    } else if (std::strncmp(in, "&gt;", 4) == 0) {
      *out++ = '>';
      in += 4;
    } else if (std::strncmp(in, "&amp;", 5) == 0) {
      *out++ = '&';
      in += 5;
    } else {
      library_code_notify("Warning in krel_xml_reader::compact_string(), unknown '&' conversion found?", krel_notice_perr, subsystem);
      *out++ = *in++;
    }
  }
  *out = 0;
}

// Characters past capacity - 1 are still consumed but dropped, and only the kept ones are tested
// for printability; a non-printable block returns 0 with its raw text left in buffer.
int krel_xml_reader::read_block(char* buffer, int capacity, bool in_tag) {
  if (!buffer) {
    library_code_notify("Error in krel_xml_reader::read_block(), NULL dest?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (capacity < 1) {
    library_code_notify("Error in krel_xml_reader::read_block(), dest is too small?", krel_notice_sanity, subsystem);
    return 0;
  }
  int kept = 0;
  bool printable = true;
  int c;
  while ((c = next_byte()) >= 0 && c != '<' && c != '>') {
    if (kept < capacity - 1) {
      if (c < 32 || c > 126) printable = false;
      buffer[kept++] = static_cast<char>(c);
    }
  }
  buffer[kept] = 0;
  if (c < 0) {
    library_code_notify("Warning in krel_xml_reader::read_block(), file corruption - got EOF before trailing bracket.", krel_notice_perr, subsystem);
    return 0;
  }
  // The terminating bracket has been consumed; an unexpected bracket is reported but still ends
  // the block.
  if (in_tag && c == '<') {
    library_code_notify("Warning in krel_xml_reader::read_block(), got second open bracket?", krel_notice_perr, subsystem);
  } else if (!in_tag && c == '>') {
    library_code_notify("Warning in krel_xml_reader::read_block(), got second closing bracket?", krel_notice_perr, subsystem);
  }
  if (!printable) return 0;
  compact_string(buffer);
  return 1;
}

void krel_xml_reader::push_stack_entry(const char* tag) {
  // Names longer than max_tag_chars are stored cut to that length.
  tag_stack_.emplace_back(tag, strnlen(tag, max_tag_chars));
}

void krel_xml_reader::pop_stack_entry(const char* tag) {
  if (*tag == '/') {
    ++tag;
  } else {
    krel_string_buffer notice("Warning in krel_xml_reader::pop_stack_entry() - got bad closing tag '");
    notice.append(tag).append("'?");
    library_code_notify(notice.text(), krel_notice_perr, subsystem);
  }
  if (tag_stack_.empty()) {
    // Nothing is open: report it and keep reading.
    krel_string_buffer notice("Warning in krel_xml_reader::pop_stack_entry() - closing tag '");
    notice.append(tag).append("' with no open tag.");
    library_code_notify(notice.text(), krel_notice_perr, subsystem);
    return;
  }
  // The stack is popped even on a mismatch, so one bad closing tag does not leave every later one
  // mismatched.
  std::string popped = std::move(tag_stack_.back());
  tag_stack_.pop_back();
  if (popped != tag) {
    krel_string_buffer notice("Warning in krel_xml_reader::pop_stack_entry() - popped tag '");
    notice.append(tag).append("' did not match expected tag '").append(popped.c_str()).append("'.");
    library_code_notify(notice.text(), krel_notice_perr, subsystem);
  }
}

int krel_xml_reader::read_tag(char* buffer, int capacity) {
  if (!buffer) {
    library_code_notify("Error in krel_xml_reader::read_tag(), NULL dest?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (capacity < 1) {
    library_code_notify("Error in krel_xml_reader::read_tag(), dest is too small?", krel_notice_sanity, subsystem);
    return 0;
  }
  int c;
  // Any text before the next '<' is discarded.
  while ((c = next_byte()) >= 0 && c != '<') {
  }
  if (c < 0) return 0;
  if (!read_block(buffer, capacity, true)) return 0;
  // A closing tag returns 0 just as the end of input does; at_end() tells the two apart.
  if (buffer[0] == '/') {
    pop_stack_entry(buffer);
    return 0;
  }
  push_stack_entry(buffer);
  return 1;
}

int krel_xml_reader::read_closing_tag() {
  char closing[closing_tag_capacity];
  // Starts right after the '<' that read_block consumed when it ended the text.
  if (!read_block(closing, sizeof closing, true)) return 0;
  pop_stack_entry(closing);
  return 1;
}

int krel_xml_reader::read_data(char* buffer, int capacity) {
  if (!buffer) {
    library_code_notify("Error in krel_xml_reader::read_data(char[]), NULL dest?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (capacity < 1) {
    library_code_notify("Error in krel_xml_reader::read_data(char[]), dest is too small?", krel_notice_sanity, subsystem);
    return 0;
  }
  if (!read_block(buffer, capacity, false)) return 0;
  read_closing_tag();
  return 1;
}

int krel_xml_reader::read_data(int* value) {
  if (!value) {
    library_code_notify("Error in krel_xml_reader::read_data(int), NULL dest?", krel_notice_sanity, subsystem);
    return 0;
  }
  char text[100];
  if (!read_block(text, sizeof text, false)) return 0;
  int parsed = 0;
  // A failed parse still consumes the closing tag, keeping the reader in step, but returns 0 and
  // leaves *value untouched.
  bool ok = parse_int(text, &parsed);
  if (ok) {
    *value = parsed;
  } else {
    krel_string_buffer notice("Warning in krel_xml_reader::read_data(int) - got non-number'");
    notice.append(text).append("'.");
    library_code_notify(notice.text(), krel_notice_perr, subsystem);
  }
  read_closing_tag();
  return ok ? 1 : 0;
}

int krel_xml_reader::skip_data() {
  if (tag_stack_.empty()) {
    library_code_notify(
        "Error in krel_xml_reader::skip_data() - you must read at least the opening tag before skipping data.", krel_notice_sanity, subsystem);
    return 0;
  }
  // The skipped element is the innermost one: the skip ends when the stack drops below it.
  size_t skipped_depth = tag_stack_.size();
  char block[max_tag_chars + 1];
  while (true) {
    int c;
    while ((c = next_byte()) >= 0 && c != '<') {
      if (c == '>') library_code_notify("Warning in krel_xml_reader::skip_chunk(), got closing bracket?", krel_notice_perr, subsystem);
    }
    if (c < 0) {
      library_code_notify("Warning in krel_xml_reader::skip_data() - unable to read chunk?", krel_notice_perr, subsystem);
      return 0;
    }
    if (!read_block(block, sizeof block, true)) {
      library_code_notify("Warning in krel_xml_reader::skip_data() - unable to read block?", krel_notice_perr, subsystem);
      return 0;
    }
    // Blocks starting with '!', such as comments and declarations, leave the depth unchanged.
    if (block[0] == '!') continue;
    if (block[0] == '/') {
      pop_stack_entry(block);
      // Example: with the stack [a, b] the skip starts at depth 2; '<c>' pushes to 3, '</c>' pops
      // to 2, and '</b>' pops to 1, which is below 2 and ends the skip.
      if (tag_stack_.size() < skipped_depth) return 1;
      continue;
    }
    push_stack_entry(block);
  }
}

krel_xml_file_reader::krel_xml_file_reader(FILE* file) : file_(file) {
  if (!file) library_code_notify("Error in krel_xml_file_reader::krel_xml_file_reader(), NULL file handle.", krel_notice_hardfail, subsystem);
}

// fgetc's EOF becomes -1; with a null stream every call reports the end.
int krel_xml_file_reader::read_byte() {
  if (!file_) return -1;
  int c = std::fgetc(file_);
  return c == EOF ? -1 : c;
}
