// The declaration line check: "<?xml", then version and encoding attributes in either order.
// Only their presence matters; the values are not examined.
#include <cstring>

#include "core/log.h"
#include "core/text_utils.h"
#include "core/xml_reader.h"

namespace {

constexpr int subsystem = krel_subsystem_xml;
constexpr int category = 128;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Stops at the terminating NUL, so callers can test *p afterwards without reading past the string.
const char* skip_blanks(const char* p) {
  while (*p && is_blank(*p)) ++p;
  return p;
}

void warn(const char* what) {
  char text[200];
  std::snprintf(text, sizeof text, "Warning in krel_xml_reader::check_xml_header_string(), %s", what);
  library_code_notify(text, category, subsystem);
}

// Parses `=  "value"` after an attribute word; returns the position after the closing quote, or
// null after warning.
const char* parse_value(const char* p, const char* attribute) {
  char what[120];
  p = skip_blanks(p);
  if (*p != '=') {
    std::snprintf(what, sizeof what, "'%s' tag found, but no %s.", attribute, attribute);
    warn(what);
    return nullptr;
  }
  p = skip_blanks(p + 1);
  if (*p != '"') {
    std::snprintf(what, sizeof what, "'%s' tag found, but no opening %s quote.", attribute, attribute);
    warn(what);
    return nullptr;
  }
  // The value runs to the next double quote and may hold blanks or '?>'; it is never examined.
  const char* close = std::strchr(p + 1, '"');
  if (!close) {
    std::snprintf(what, sizeof what, "'%s' tag found, but no closing %s quote.", attribute, attribute);
    warn(what);
    return nullptr;
  }
  return close + 1;
}

}  // namespace

int krel_xml_reader::check_xml_header_string(const char* line) {
  if (!line || !word_equal(line, "<?xml")) {
    warn("missing opening '<?xml' tag.");
    return 0;
  }
  const char* p = skip_blanks(line);
  // Steps over the five characters of '<?xml' after the same leading blanks.
  p += 5;
  bool got_version = false;
  bool got_encoding = false;
  while (true) {
    p = skip_blanks(p);
    // Attributes are read until the string ends or '?>' appears, so a line without '?>' is
    // accepted when both attributes were found.
    if (!*p || std::strncmp(p, "?>", 2) == 0) break;
    // This is a prefix match: 'versions="1"' passes here and then fails in parse_value, because
    // 's' is not '='.
    if (std::strncmp(p, "version", 7) == 0) {
      p = parse_value(p + 7, "version");
      if (!p) return 0;
      got_version = true;
    } else if (std::strncmp(p, "encoding", 8) == 0) {
      p = parse_value(p + 8, "encoding");
      if (!p) return 0;
      got_encoding = true;
    } else {
      warn("unknown tag found.");
      return 0;
    }
  }
  // For example, '<?xml encoding="x" version="1.0"?>' sets both flags and returns 1; a repeated
  // attribute just sets its flag again.
  if (got_version && got_encoding) return 1;
  if (got_version) warn("didn't get encoding.");
  else if (got_encoding) warn("didn't get version.");
  else warn("didn't get either version or encoding.");
  return 0;
}
