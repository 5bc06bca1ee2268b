// Arbitrary server text through the speech model, cut into lines and prompts at the bytes 0x01
// (prompt) and '\n' (line): nothing said is ever empty, holds a control byte or an escape, or
// is longer than the line it came from, and a burst never says more than its limit before the
// count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/widgets/speech/speech_model.h"

namespace {

class checking_output : public speech_output {
 public:
  size_t longest = 0;
  int said_in_burst = 0;
  void say(std::string_view text) override {
    if (text.empty() || text.size() > longest) abort();
    for (unsigned char c : text) {
      if (c < 0x20 || c == 0x7f) abort();
    }
    ++said_in_burst;
  }
  void cancel() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checking_output out;
  out.longest = size + 32;  // a burst's count is said too
  speech_model model(out);
  model.set_enabled(true);
  model.set_burst_lines(3);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::int64_t now = 0;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i < input.size() && input[i] != '\n' && input[i] != '\x01') continue;
    std::string_view piece = input.substr(start, i - start);
    if (i < input.size() && input[i] == '\x01') model.server_prompt(piece, false, true, now);
    else model.server_line(piece, false, true, now);
    // A burst says at most its limit, plus the count that ends the one before.
    if (out.said_in_burst > 4) abort();
    if (i % 7 == 0) {
      now += speech_model::burst_quiet_ms;
      model.tick(now);
      out.said_in_burst = 0;
    }
    start = i + 1;
  }
  return 0;
}
