// Finding a web link around a character of one display line, and deciding which found links the
// client may hand to the desktop's browser. Pure text functions, no toolkit.
#pragma once

#include <string>

struct krel_link_span {
  int start = 0;  // first character of the link
  int end = 0;    // last character, inclusive
};

// A byte that may be part of a link: not a control, blank, '!', '"', apostrophe, '*', '<', '>',
// '`', DEL or any byte above 127.
bool is_link_character(unsigned char c);

// Looks for a link that covers text[position] (text has `length` bytes, no terminator needed).
// Returns 1 and fills span when one is found, else 0.
int find_link_at(const char* text, int length, int position, krel_link_span* span);

// The link text of a span (for callers and tests).
std::string link_text(const char* text, const krel_link_span& span);

// Only web links are opened: "http://" or "https://", or a bare host beginning "www." (which the
// opener completes with "http://"). Other recognised links (ftp, bare host names) are selected and
// copied but never started.
bool link_may_be_opened(const char* link);
