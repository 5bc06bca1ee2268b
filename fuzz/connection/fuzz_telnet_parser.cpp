// The parser over arbitrary server bytes, cut into chunks the way the input chooses; the sink
// checks the limits every emitted call must keep.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/connection/telnet_protocol_parser.h"
#include "core/log.h"

namespace {

// Text runs and tagged items must arrive between a begin and an end call, and batches must not
// nest or end unopened.
class checking_sink : public telnet_parser_sink {
 public:
  void begin_text_batch() override {
    if (in_batch_) std::abort();
    in_batch_ = true;
  }
  void end_text_batch() override {
    if (!in_batch_) std::abort();
    in_batch_ = false;
  }
  void text_run(const char* bytes, int length) override {
    // Each run is non-null and 1 to text_run_limit bytes long.
    if (!in_batch_ || !bytes || length <= 0 || length > telnet_protocol_parser::text_run_limit) std::abort();
  }
  void tagged_item(const char* name, const char* data, int length) override {
    // Data length stays below max_data_chars, the name below max_name_chars, and data is
    // NUL-terminated at its length with no ';' inside.
    if (!in_batch_ || length < 0 || length >= telnet_protocol_parser::max_data_chars) std::abort();
    if (std::strlen(name) >= static_cast<size_t>(telnet_protocol_parser::max_name_chars)) std::abort();
    if (data[length] != 0 || std::memchr(data, ';', static_cast<size_t>(length))) std::abort();
  }
  void hide_input() override {}
  void show_input() override {}
  void ring_bell() override {}

 private:
  bool in_batch_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes are control bytes, so shorter inputs are skipped.
  if (size < 2) return 0;
  // Level 2 takes the warning paths too; their text goes nowhere.
  debug_level = 2;
  static const int quiet = open_logfile("/dev/null");
  (void)quiet;
  checking_sink sink;
  telnet_protocol_parser parser(sink);
  // An even first byte selects the tagged path; the second byte gives 1 to 256 bytes per call,
  // e.g. 0x00 gives 1 and 0xff gives 256.
  bool tagged = (data[0] & 1) == 0;
  size_t chunk = 1 + data[1];
  const char* bytes = reinterpret_cast<const char*>(data + 2);
  size_t left = size - 2;
  while (left > 0) {
    size_t n = left < chunk ? left : chunk;
    if (tagged) parser.process_tagged_rx_text(bytes, static_cast<int>(n));
    else parser.process_plain_rx_text(bytes, static_cast<int>(n));
    bytes += n;
    left -= n;
  }
  // Whatever partial item the input leaves pending, the count must stay in 0 to max_data_chars
  // minus 1.
  if (parser.count() < 0 || parser.count() >= telnet_protocol_parser::max_data_chars) std::abort();
  return 0;
}
