// Game text and channel text through the interpreter into a narrow wrapping scrollback with a
// fixed-width font. The first byte chooses the syntax and a split point; the same bytes fed in
// two pieces must give the same render list and the same display lines.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/display/ansi_interpreter.h"
#include "core/log.h"

namespace {

struct result {
  std::vector<std::string> entries;
  std::vector<std::string> lines;
  bool operator==(const result&) const = default;
};

const krel_prerendered_font& font() {
  static auto f = make_block_font(7, 12);
  return *f;
}

result run(const uint8_t* data, size_t size, bool tilde, size_t split) {
  krel_textctrl_model control;
  control.set_font(&font());
  control.set_client_size(97, 60);
  krel_ansi_interpreter display(control);
  auto feed = [&](const uint8_t* p, size_t n) {
    if (tilde) display.xdisplay_tilde_text(reinterpret_cast<const char*>(p), int(n));
    else display.xdisplay_ansi_text(reinterpret_cast<const char*>(p), int(n));
  };
  feed(data, split);
  feed(data + split, size - split);
  display.commit_pending_text();
  result r;
  display.for_each_recorded([&](const char* t, int n, krel_rgb c, int flags, int code) {
    if (n <= 0 || n > int(krel_textctrl_model::max_run_length)) std::abort();
    r.entries.push_back(std::string(t, size_t(n)) + "/" + std::to_string(c.packed()) + "/" + std::to_string(flags) +
                        "/" + std::to_string(code));
  });
  for (size_t i = 0; i < control.render_line_count(); ++i) r.lines.push_back(control.line_text(int(i)));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  debug_level = 0;
  const bool tilde = data[0] & 1;
  const uint8_t* text = data + 1;
  const size_t length = size - 1;
  const size_t split = length ? (size_t(data[0] >> 1) * 131) % (length + 1) : 0;
  if (!(run(text, length, tilde, 0) == run(text, length, tilde, split))) std::abort();
  return 0;
}
