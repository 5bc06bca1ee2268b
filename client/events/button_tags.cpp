/*
 * Splits the server's button tag names into kind and number, and hands out button text one line at
 * a time through a caller-held cursor.
 */
#include "client/events/button_tags.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

// Decimal as strtol reads it, clamped to int; end is where it stopped.
int read_number(const char* text, const char** end) {
  char* stop = nullptr;
  long value = std::strtol(text, &stop, 10);
  *end = stop;
  // strtol returns a long, which may be wider than int, so oversized numbers are pinned to the int
  // limits instead of wrapping.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

button_tag parse_button_tag(const char* name) {
  button_tag tag;
  if (!name || name[0] != 'b') return tag;
  const char* end = nullptr;
  if (name[1] == 'f') {
    int number = read_number(name + 2, &end);
    if (end != name + 2 && number > 0) tag = {button_tag_kind::fkey, number};
    return tag;
  }
  int number = read_number(name + 1, &end);
  if (end == name + 1 || number <= 0) return tag;
  tag.number = number;
  // Any character after the number other than 't' still gives a plain hint: "b3x" is hint 3.
  tag.kind = *end == 't' ? button_tag_kind::hint_tooltip : button_tag_kind::hint;
  return tag;
}

std::string take_button_line(const char*& cursor) {
  std::string line;
  if (!cursor) return line;
  const char* p = cursor;
  while (*p && *p != '\n') ++p;
  line.assign(cursor, p);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Stops on the terminator without passing it, so a further call returns an empty line instead of
  // reading past the end.
  cursor = *p ? p + 1 : p;
  return line;
}
