#include "client/display/link_detection.h"

#include <cstring>

namespace {

const char* const schemes[] = {"http://", "https://", "ftp://"};

bool begins_with(const char* text, int length, const char* prefix) {
  int n = int(std::strlen(prefix));
  return length >= n && std::memcmp(text, prefix, size_t(n)) == 0;
}

bool begins_with_scheme(const char* text, int length) {
  for (const char* scheme : schemes)
    if (begins_with(text, length, scheme)) return true;
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// A port after ':': a digit 1..9, more digits, then the end or '/'.
bool port_at(const char* s, int n, int i) {
  if (i >= n || s[i] < '1' || s[i] > '9') return false;
  while (i < n && is_digit(s[i])) ++i;
  return i == n || s[i] == '/';
}

// A candidate without a scheme or "www." must look like a host name: ports only as ":1".."9",
// no "..", no path before the first '.', and a '.' followed by a two- to four-letter lower-case
// name part that ends the text, starts the path or precedes a port.
bool looks_like_host(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] == ':' && (i + 1 >= n || s[i + 1] < '1' || s[i + 1] > '9')) return false;
  for (int i = 0; i + 1 < n; ++i)
    if (s[i] == '.' && s[i + 1] == '.') return false;
  for (int i = 0; i < n && s[i] != '.'; ++i)
    if (s[i] == '/') return false;
  for (int i = 0; i < n; ++i) {
    if (s[i] != '.') continue;
    int j = i + 1;
    while (j < n && is_lower(s[j])) ++j;
    int letters = j - i - 1;
    if (letters < 2 || letters > 4) continue;
    if (j == n || s[j] == '/') return true;
    if (s[j] == ':' && port_at(s, n, j + 1)) return true;
  }
  return false;
}

bool is_leading_trim(char c) { return std::strchr("(),.?[]{}", c) != nullptr && c != '\0'; }
bool is_trailing_trim(char c) { return c == ',' || c == '.' || c == '?'; }

// Ends the link before the first closing bracket that has no opening partner, counted from just
// after the first '/' that is not the first slash of "://".
int balanced_end(const char* s, int start, int end) {
  int scan = start;
  for (int k = start; k <= end; ++k) {
    if (s[k] != '/') continue;
    bool first_of_scheme_slashes = k > start && s[k - 1] == ':' && k + 1 <= end && s[k + 1] == '/';
    if (first_of_scheme_slashes) continue;
    scan = k + 1;
    break;
  }
  int round = 0, square = 0, curly = 0;
  for (int k = scan; k <= end; ++k) {
    int* count = nullptr;
    bool closing = false;
    switch (s[k]) {
      case '(': ++round; break;
      case '[': ++square; break;
      case '{': ++curly; break;
      case ')': count = &round; closing = true; break;
      case ']': count = &square; closing = true; break;
      case '}': count = &curly; closing = true; break;
      default: break;
    }
    if (!closing) continue;
    if (*count == 0) return k - 1;
    --*count;
  }
  return end;
}

}  // namespace

bool is_link_character(unsigned char c) {
  if (c <= 0x22 || c >= 0x7f) return false;
  return c != '\'' && c != '*' && c != '<' && c != '>' && c != '`';
}

int find_link_at(const char* s, int n, int p, krel_link_span* span) {
  if (!s || n <= 0 || p < 0 || p >= n || !is_link_character((unsigned char)s[p])) return 0;
  int start = p;
  for (;;) {
    if (begins_with_scheme(s + start, n - start)) break;
    if (!is_link_character((unsigned char)s[start])) {
      ++start;
      break;
    }
    if (start == 0) break;
    --start;
  }
  int end = p;
  while (end + 1 < n && is_link_character((unsigned char)s[end + 1])) ++end;
  if (start < end) {
    while (start < end && is_leading_trim(s[start])) ++start;
    while (end > start && is_trailing_trim(s[end])) --end;
  }
  end = balanced_end(s, start, end);
  if (p < start || p > end) return 0;
  const char* candidate = s + start;
  int length = end - start + 1;
  bool has_scheme = begins_with_scheme(candidate, length);
  if (!has_scheme && std::memchr(candidate, '@', size_t(length))) return 0;
  if (!std::memchr(candidate, '.', size_t(length))) return 0;
  if (!has_scheme && !begins_with(candidate, length, "www.") && !looks_like_host(candidate, length)) return 0;
  if (span) *span = krel_link_span{start, end};
  return 1;
}

std::string link_text(const char* text, const krel_link_span& span) {
  if (!text || span.end < span.start) return std::string();
  return std::string(text + span.start, size_t(span.end - span.start + 1));
}

bool link_may_be_opened(const char* link) {
  if (!link) return false;
  int n = int(std::strlen(link));
  if (!begins_with(link, n, "http://") && !begins_with(link, n, "https://") && !begins_with(link, n, "www."))
    return false;
  // Everything in a found link already is a link character; a caller that passes other text
  // gets the same rule, so no blank or control can reach the opener's argument.
  for (int i = 0; i < n; ++i)
    if (!is_link_character((unsigned char)link[i])) return false;
  return true;
}
