// Manifest text as the list reader sees it once inflated: every line parsed, every name judged;
// a name that passes must be a plain relative path with no way out of the soundpack folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/updater/manifest.h"
#include "client/updater/update_names.h"
#include "core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    debug_level = 0;
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    krel_manifest_record record;
    if (parse_manifest_line("fuzz", line, &record) != manifest_line_kind::record) continue;
    if (record.hash.size() < 10 || record.name.empty()) abort();
    if (soundpack_name_refusal(record.name)) continue;
    const std::string& name = record.name;
    if (name[0] == '/' || name.find("..") != std::string::npos || name.find('\\') != std::string::npos) abort();
    for (unsigned char c : name) {
      if (c < 32 || c == 127) abort();
    }
    if (name == "download.lck" || name.rfind("tmp/", 0) == 0) abort();
  }
  return 0;
}
