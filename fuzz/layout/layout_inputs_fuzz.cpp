// A logged layout line from fuzz bytes. What reads writes back to a line that reads the same, and
// inputs of a window's sizes lay out without a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/layout/layout_inputs_text.h"

namespace {

// Accepts only inputs whose width, height, input height, scroll bar and each request's width,
// height, percent and margin lie in -20000..20000, with at most 64 requests; a width of 30000,
// say, returns false, so such a line is still checked for its round trip but never laid out.
bool window_sized(int width, int height, const layout_settings& s, const layout_parts& p) {
  auto small = [](int v) { return v >= -20000 && v <= 20000; };
  if (!small(width) || !small(height) || !small(s.input_height) || !small(p.output_scroll_bar)) return false;
  for (const layout_request& q : p.requests) {
    if (!small(q.width) || !small(q.height) || !small(q.percent) || !small(q.margin)) return false;
  }
  return p.requests.size() <= 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int width = 0, height = 0;
  layout_settings settings;
  layout_parts parts;
  if (!parse_layout_inputs(text.c_str(), width, height, settings, parts)) return 0;
  const std::string written = describe_layout_inputs(width, height, settings, parts);
  int width2 = 0, height2 = 0;
  layout_settings settings2;
  layout_parts parts2;
  // Text the writer produced must parse again, and every value compared below must come back
  // unchanged.
  if (!parse_layout_inputs(written.c_str(), width2, height2, settings2, parts2)) std::abort();
  if (width2 != width || height2 != height || settings2.layout != settings.layout ||
      settings2.input_height != settings.input_height || parts2.output_scroll_bar != parts.output_scroll_bar ||
      !(parts2.requests == parts.requests))
    std::abort();
  if (window_sized(width, height, settings, parts)) {
    const layout_result r = lay_out_widgets(width, height, settings, parts);
    // Layout must give exactly one result per request.
    if (r.requested.size() != parts.requests.size()) std::abort();
  }
  return 0;
}
