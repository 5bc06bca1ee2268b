// Response bytes from a server, fed after a GET in two pieces cut where the first byte says, then
// a byte at a time to a second processor; the two must agree on the body they deliver.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log.h"
#include "http/http_processor.h"

namespace {

class body_sink : public krel_http_processor_sink {
 public:
  std::string body;
  int messages = 0;
  void callback_connection_done(krel_http_data_processor_oline&) override {}
  int callback_message_received(krel_http_data_processor_oline&) override { return ++messages < 50; }
  int callback_message_complete(krel_http_data_processor_oline&) override { return 1; }
  int callback_content_data_received(krel_http_data_processor_oline&, const unsigned char* data, int length) override {
    if (length <= 0) abort();
    body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return 1;
  }
  int callback_content_body_get_tx_data(krel_http_data_processor_oline&, unsigned char*, int) override { return -1; }
};

int run(const uint8_t* data, size_t size, size_t cut, body_sink& sink) {
  krel_http_data_processor_oline processor(&sink);
  processor.set_close_requested(true);
  processor.start_http_GET("fuzz.test", "/x y");
  char drain[512];
  while (processor.get_tx_data(drain, sizeof drain) > 0) {
  }
  int result = 1;
  size_t start = 0;
  while (start < size && result == 1) {
    size_t end = cut == 0 ? start + 1 : (start < cut ? cut : size);
    if (end > size) end = size;
    result = processor.receive_data(data + start, static_cast<int>(end - start));
    start = end;
  }
  if (result == 1) processor.receive_end_of_stream();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    debug_level = 0;
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  size_t cut = 1 + data[0] % (size + 1);
  body_sink pieces;
  body_sink bytes;
  int a = run(data + 1, size - 1, cut, pieces);
  int b = run(data + 1, size - 1, 0, bytes);
  if (a != b || pieces.body != bytes.body) abort();
  return 0;
}
