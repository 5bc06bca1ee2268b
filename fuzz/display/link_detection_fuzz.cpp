// Link recognition over arbitrary line text: the first two bytes choose the clicked position.
// A found link lies inside the text, covers the position, consists of link characters only and
// is found again from its first character (from a later one a scheme inside it may start another).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/display/link_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int n = int(text.size());
  const int position = n ? int((size_t(data[0]) << 8 | data[1]) % size_t(n + 2)) - 1 : 0;
  krel_link_span span;
  if (!find_link_at(text.data(), n, position, &span)) return 0;
  if (span.start < 0 || span.end >= n || span.start > span.end) std::abort();
  if (position < span.start || position > span.end) std::abort();
  const std::string link = link_text(text.data(), span);
  for (char c : link)
    if (!is_link_character((unsigned char)c)) std::abort();
  if (link.find('.') == std::string::npos) std::abort();
  krel_link_span again;
  if (!find_link_at(text.data(), n, span.start, &again) || again.start != span.start || again.end != span.end)
    std::abort();
  // Whatever may be opened is one argument with no blank, quote or control in it.
  if (link_may_be_opened(link.c_str()) && link.find_first_of(" \t\r\n\"'`<>") != std::string::npos) std::abort();
  return 0;
}
