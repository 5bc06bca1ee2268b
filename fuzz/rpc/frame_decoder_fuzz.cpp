// The frame layers fed arbitrary bytes, in two differently sized reads.
#include <cstddef>
#include <cstdint>

#include "krel_rpc/proto_framer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krel_proto_framer framer;
  size_t split = size ? data[0] % (size + 1) : 0;
  framer.rx_store_framed_bytes(data, static_cast<int>(split));
  krel_rpc_frame frame;
  while (framer.rx_take_block(frame)) frame.clear();
  framer.rx_store_framed_bytes(data + split, static_cast<int>(size - split));
  while (framer.rx_take_block(frame)) {
    // Touch what a consumer reads.
    volatile size_t n = frame.info->proto_name().size() + static_cast<size_t>(frame.length);
    (void)n;
    frame.clear();
  }
  (void)framer.failure_text();
  return 0;
}
