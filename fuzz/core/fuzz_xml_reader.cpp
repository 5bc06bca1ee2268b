// The XML pull reader over arbitrary bytes: the declaration check on the first line, then a walk
// that reads text, numbers or skips elements as the input's own bytes decide.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    debug_level = 0;
    return true;
  }();
  (void)quiet;
  const uint8_t* newline = size ? static_cast<const uint8_t*>(std::memchr(data, '\n', size)) : nullptr;
  size_t line_length = newline ? static_cast<size_t>(newline - data) : size;
  std::string line(reinterpret_cast<const char*>(data), line_length < 1000 ? line_length : 1000);
  krel_xml_reader::check_xml_header_string(line.c_str());

  krel_xml_memory_reader reader(data, size);
  char tag[64];
  char text[32];
  size_t steps = 0;
  while (!reader.at_end() && steps++ <= size + 8) {
    if (!reader.read_tag(tag, sizeof tag)) continue;
    switch (static_cast<unsigned char>(tag[0]) % 4) {
      case 0: reader.read_data(text, sizeof text); break;
      case 1: {
        int value = 0;
        reader.read_data(&value);
        break;
      }
      case 2: reader.skip_data(); break;
      default: reader.read_tag(tag, 1 + static_cast<int>(tag[1] & 7)); break;
    }
  }
  return 0;
}
