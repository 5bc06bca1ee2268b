// The session log's plain-text filter over arbitrary game text, split into writes at arbitrary
// points: what reaches the file holds no escape or control character but line end and tab, and
// never passes the size limit by more than the closing note. The first byte picks the write size.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "client/connection/session_log.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fuzz_session_logXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr int64_t limit = 512;
  int chunk = data[0] % 64 + 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  int length = static_cast<int>(size - 1);
  std::string path;
  {
    session_log log(limit);
    if (!log.open(folder().c_str(), 1700000000)) std::abort();
    for (int at = 0; at < length; at += chunk) log.write_shown(text + at, length - at < chunk ? length - at : chunk);
    path = log.path();
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  std::string written = read.str();
  unlink(path.c_str());
  size_t note = std::strlen(session_log_limit_note);
  bool noted = written.size() >= note && written.compare(written.size() - note, note, session_log_limit_note) == 0;
  if (noted) written.resize(written.size() - note);
  if (static_cast<int64_t>(written.size()) > limit) std::abort();
  for (unsigned char c : written) {
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) std::abort();
  }
  return 0;
}
