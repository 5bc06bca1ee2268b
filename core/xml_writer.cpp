/*
 * Emits the XML through the virtual write_raw, keeping a depth for two-space indentation and a
 * stack of opened names so that end_tag closes with the name actually opened. Every write result
 * passes through note, which latches failed_ on the first 0. The int results are ANDed, so a
 * method returns 0 if any piece failed.
 */
#include "core/xml_writer.h"

#include <cstring>

#include "core/log.h"

namespace {
constexpr int subsystem = krel_subsystem_xml;
}

int krel_xml_writer::write_header() {
  return note(write_raw("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"));
}

int krel_xml_writer::write_indent(int levels) {
  int ok = 1;
  for (int i = 0; i < levels; ++i) ok &= write_raw("  ");
  return note(ok);
}

int krel_xml_writer::write_tag(const char* name, bool line_break, const char* attributes) {
  if (!name) {
    library_code_notify("Error in krel_xml_writer::write_tag(), NULL tag.\n", krel_notice_sanity, subsystem);
    return 0;
  }
  // The stored name is cut to max_tag_chars, while the full name is written.
  tag_stack_.emplace_back(name, strnlen(name, max_tag_chars));
  int ok = write_indent(depth_);
  ok &= note(write_raw("<"));
  ok &= write_string(name);
  // Tag names are escaped like text, but attributes are written raw.
  if (attributes) {
    ok &= note(write_raw(" "));
    ok &= note(write_raw(attributes));
  }
  ok &= note(write_raw(line_break ? ">\n" : ">"));
  ++depth_;
  return ok;
}

int krel_xml_writer::write_string(const char* text) {
  if (!text) {
    library_code_notify("Error in krel_xml_writer::write_string(), NULL data.\n", krel_notice_sanity, subsystem);
    return 0;
  }
  // Runs of plain characters go out in one piece; only the three specials are replaced.
  int ok = 1;
  // Example: 'a<b' builds 'a&lt;b' and writes it in one call; empty text writes nothing and
  // returns 1.
  std::string run;
  for (const char* p = text; *p; ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&': entity = "&amp;"; break;
      default: run.push_back(*p); continue;
    }
    run += entity;
  }
  if (!run.empty()) ok = write_raw(run.c_str());
  return note(ok);
}

int krel_xml_writer::end_tag(const char* name, bool indent) {
  --depth_;
  int ok = 1;
  // Leaves pass false, so their closing tag stays on the opening tag's line.
  if (indent && depth_ >= 1) ok &= write_indent(depth_);
  ok &= note(write_raw("</"));
  if (tag_stack_.empty()) {
    library_code_notify("Error in krel_xml_writer::end_tag(), tag stack empty.\n", krel_notice_sanity, subsystem);
    ok &= note(write_raw("_BOGUS_ENDING_TAG_"));
    // Unbalanced closes do not drive the indentation below zero.
    depth_ = 0;
  } else {
    std::string popped = std::move(tag_stack_.back());
    tag_stack_.pop_back();
    if (name && popped != name) {
      library_code_notify("Warning in krel_xml_writer::end_tag(), tried to close wrong tag.\n", krel_notice_perr, subsystem);
    }
    // The stored name is written, not the argument, so a mismatch still yields properly nested
    // output.
    ok &= write_string(popped.c_str());
  }
  ok &= note(write_raw(">\n"));
  return ok;
}

int krel_xml_writer::write_leaf(const char* name, const char* text) {
  if (!name) return write_tag(name, false);  // raises the null-tag notice, writes nothing
  int ok = write_tag(name, false);
  ok &= write_string(text ? text : "");
  ok &= end_tag(name, false);
  return ok;
}

// Example: write_leaf("hp", 5) at depth 1 writes '  <hp>5</hp>' and a newline; the buffer holds
// any int's text, at most 11 characters.
int krel_xml_writer::write_leaf(const char* name, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return write_leaf(name, digits);
}

krel_xml_file_writer::krel_xml_file_writer(FILE* file) : file_(file) {
  if (!file) library_code_notify("Error in krel_xml_file_writer::krel_xml_file_writer(), NULL file handle.\n", krel_notice_hardfail, subsystem);
}

int krel_xml_file_writer::write_raw(const char* text) {
  if (!file_ || !text) return 0;
  return std::fputs(text, file_) >= 0 ? 1 : 0;
}
