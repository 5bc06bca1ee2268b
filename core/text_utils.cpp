/*
 * Walks NUL-terminated strings word by word for command parsing. Small helpers skip separators or
 * one word, and every match starts from the first non-separator character. Also provides a bounded
 * copy, an integer check and a line reader, each of which reports misuse through
 * library_code_notify.
 */
#include "core/text_utils.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/string_buffer.h"

namespace {

constexpr int compare_limit = 400;

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool word_end(char c) { return c == 0 || is_word_separator(c); }

const char* skip_separators(const char* p) {
  while (*p && is_word_separator(*p)) ++p;
  return p;
}

const char* skip_word(const char* p) {
  while (!word_end(*p)) ++p;
  return p;
}

// Compares the words at a and b; both must end together.
bool words_equal_at(const char* a, const char* b) {
  for (int i = 0; i < compare_limit; ++i) {
    bool a_end = word_end(a[i]);
    bool b_end = word_end(b[i]);
    // A word that ends in one string but not the other is a mismatch, so "go" does not equal
    // "gone".
    if (a_end || b_end) return a_end && b_end;
    if (fold(a[i]) != fold(b[i])) return false;
  }
  // Words that agree in their first 400 characters count as equal.
  return true;
}

}  // namespace

const char* next_arg(const char* text) {
  if (!text) {
    library_code_notify("Error in next_arg(), NULL pointer passed in.", krel_notice_sanity, krel_subsystem_core);
    return nullptr;
  }
  const char* p = skip_separators(text);
  p = skip_word(p);
  p = skip_separators(p);
  // Returns the start of the second word, or null when the text has fewer than two words.
  return *p ? p : nullptr;
}

char* next_arg(char* text) { return const_cast<char*>(next_arg(static_cast<const char*>(text))); }

const char* last_arg(const char* text) {
  if (!text) {
    library_code_notify("Error in last_arg(), NULL pointer passed in.", krel_notice_sanity, krel_subsystem_core);
    return nullptr;
  }
  // When the text holds no word, text itself comes back rather than null.
  const char* last = text;
  const char* p = skip_separators(text);
  while (*p) {
    last = p;
    p = skip_separators(skip_word(p));
  }
  return last;
}

const char* next_line(const char* text) {
  if (!text) {
    library_code_notify("Error in next_line(), NULL pointer passed in.", krel_notice_sanity, krel_subsystem_core);
    return nullptr;
  }
  const char* p = text;
  while (*p && *p != '\n' && *p != '\r') ++p;
  if (!*p) return nullptr;
  char first = *p++;
  // A CR LF or LF CR pair counts as one break. Null comes back when there is no break or nothing
  // follows it.
  if ((first == '\r' && *p == '\n') || (first == '\n' && *p == '\r')) ++p;
  return *p ? p : nullptr;
}

char* next_line(char* text) { return const_cast<char*>(next_line(static_cast<const char*>(text))); }

bool word_equal(const char* text, const char* word) {
  if (!text || !word) return false;
  // Only the first word of each string is compared.
  return words_equal_at(skip_separators(text), skip_separators(word));
}

bool word_in_list(const char* text, const char* list) {
  if (!text || !list) return false;
  const char* t = skip_separators(text);
  for (const char* p = skip_separators(list); *p; p = skip_separators(skip_word(p))) {
    if (words_equal_at(t, p)) return true;
  }
  return false;
}

int abbrev_match(const char* typed, const char* command, int minimum) {
  if (!typed || !command) return 0;
  const char* t = skip_separators(typed);
  const char* c = skip_separators(command);
  int n = 0;
  while (n < compare_limit && !word_end(t[n])) {
    if (word_end(c[n]) || fold(t[n]) != fold(c[n])) return 0;
    ++n;
  }
  if (n == 0) return 0;
  // A typed word matches when it is at least minimum long or covers the whole command. With
  // minimum 3, "qu" against "quit" gives 0, "qui" gives 3 and "quitx" gives 0.
  bool whole = word_end(c[n]);
  return (n >= minimum || whole) ? n : 0;
}

int abbrev_match_list(const char* typed, const char* commands, int minimum) {
  if (!typed || !commands) return -1;
  int index = 0;
  // index counts list words from 0, so "list" matches index 2 of "load save list".
  for (const char* p = skip_separators(commands); *p; p = skip_separators(skip_word(p)), ++index) {
    if (abbrev_match(typed, p, minimum)) return index;
  }
  return -1;
}

bool prefix_match(const char* text, const char* other) {
  if (!text || !other) return false;
  const char* t = skip_separators(text);
  int n = 0;
  while (n < compare_limit && !word_end(t[n])) {
    // other is neither skipped nor split into words: the typed word must be a prefix of its raw
    // start, and other may continue past it.
    if (!other[n] || fold(t[n]) != fold(other[n])) return false;
    ++n;
  }
  return n > 0;
}

bool parse_int(const char* text, int* value) {
  if (!text) return false;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  // strtol parses from text itself, so the sign is included; a leading blank already failed the
  // digit check.
  if (value) *value = static_cast<int>(std::strtol(text, nullptr, 10));
  return true;
}

int safe_strcpy(char* dest, const char* src, int size) {
  if (!dest) {
    library_code_notify("Error in safe_strcpy(), NULL dest.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  if (size < 1) {
    library_code_notify("Error in safe_strcpy(), dest too short.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  if (!src) {
    dest[0] = 0;
    library_code_notify("Error in safe_strcpy(), NULL src.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  size_t length = std::strlen(src);
  // The copy fits when the length is below size, leaving room for the terminator. Otherwise size -
  // 1 characters are kept, so "hello" with size 4 becomes "hel" and 0 is returned.
  if (length < static_cast<size_t>(size)) {
    std::memcpy(dest, src, length + 1);
    return 1;
  }
  std::memcpy(dest, src, static_cast<size_t>(size - 1));
  dest[size - 1] = 0;
  krel_string_buffer notice;
  notice.append("Error in safe_strcpy(), overflow of dest, size ").append_int(size);
  notice.append(". String was: ->").append(src).append("<-");
  library_code_notify(notice.text(), krel_notice_sanity, krel_subsystem_core);
  return 0;
}

int fget_line(FILE* file, char* buffer, int size) {
  int stored = 0;
  int read = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    ++read;
    // A NUL, LF or CR each ends a line on its own, so a CR LF pair yields an extra empty line.
    if (c == 0 || c == '\n' || c == '\r') break;
    if (stored < size - 1) buffer[stored++] = static_cast<char>(c);
  }
  if (size > 0) buffer[stored] = 0;
  if (c == EOF && read == 0) return 0;
  // Warns whenever the buffer fills, which includes a line of exactly size - 1 characters.
  if (size > 1 && stored == size - 1) {
    library_code_notify("Warning in fget_line(), string overflow.  String was:", krel_notice_softfail, krel_subsystem_core);
    library_code_notify(buffer, krel_notice_softfail, krel_subsystem_core);
  }
  // Characters of the line plus its terminator, plus one: never 0 for a line that exists.
  int on_line = c == EOF ? read : read - 1;
  // "abc\n" reads 4, gives on_line 3 and returns 5; a bare "\n" returns 2.
  return on_line + 2;
}
