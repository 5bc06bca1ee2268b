// The main output's line filter over arbitrary game text in arbitrary read passes and writes.
// The first byte picks the write size, whether each write is a read pass of its own, and the
// hook: one that changes nothing must pass every byte on unchanged; one that colours every other
// word must change no text, only add sequences; one that hides every line must let no text
// through.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/connection/server_line_filter.h"
#include "client/display/null_output_display.h"

namespace {

class collected : public null_output_display {
 public:
  std::string text;
  void write_ansi_text(const char* bytes, int length) override { text.append(bytes, size_t(length)); }
  void write_text(const char* t) override { text += t; }
};

class fuzz_hook : public server_line_hook {
 public:
  explicit fuzz_hook(int mode) : mode_(mode) {}
  bool wants_lines() override { return true; }
  void server_line(std::string_view plain, bool, server_line_verdict& verdict) override {
    if (mode_ == 2) verdict.gag = true;
    if (mode_ != 1) return;
    for (size_t at = 0; at < plain.size(); at += 4) verdict.colours.push_back({at, at + 2 + at % 3, "#ff0000"});
  }

 private:
  int mode_;
};

// The text without escape sequences, read the way the display's interpreter reads them.
std::string plain_text(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] != '\x1b') {
      out += raw[i++];
      continue;
    }
    ++i;
    if (i < raw.size() && raw[i] == '[') {
      ++i;
      while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') ++i;
    }
    ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] % 16 + 1;
  const bool pass_per_write = (data[0] & 0x10) != 0;
  const int mode = (data[0] >> 5) % 3;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  collected output;
  fuzz_hook hook(mode);
  server_line_filter filter(output);
  filter.set_hook(&hook);
  filter.begin_server_text();
  for (size_t at = 0; at < input.size(); at += chunk) {
    std::string piece = input.substr(at, chunk);
    filter.write_ansi_text(piece.data(), int(piece.size()));
    if (pass_per_write) {
      filter.end_server_text();
      filter.begin_server_text();
    }
  }
  filter.end_server_text();
  filter.set_hook(nullptr);  // passes on an escape sequence still held back
  if (mode == 0 && output.text != input) std::abort();
  if (mode == 1 && plain_text(output.text) != plain_text(input)) std::abort();
  if (mode == 2) {
    for (char c : plain_text(output.text)) {
      if (c != '\n') std::abort();
    }
  }
  return 0;
}
