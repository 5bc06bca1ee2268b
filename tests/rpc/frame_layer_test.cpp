// Block and frame layers: wire format, reassembly across reads, checksums and the size limit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "krel_rpc/line_framer.h"
#include "krel_rpc/proto_framer.h"
#include "tests/rpc/alloc_watch.h"

namespace {

// zlib crc32 seeded with crc32(0, Z_NULL, 0), the reference the framer's checksums are compared
// against.
uint32_t zlib_crc(const void* data, size_t n) {
  return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(data), static_cast<uInt>(n)));
}

// Builds the ten-byte block header independently of the framer. Length and data checksum are
// written as little-endian 32-bit values, followed by the low 16 bits of the checksum of those
// first eight bytes, low byte first. For example, length 12 starts 0x0c 0x00 0x00 0x00.
std::string header_for(uint32_t length, uint32_t data_crc) {
  std::string h(10, '\0');
  for (int i = 0; i < 4; ++i) h[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
  for (int i = 0; i < 4; ++i) h[static_cast<size_t>(4 + i)] = static_cast<char>(data_crc >> (8 * i));
  uint32_t hc = zlib_crc(h.data(), 8);
  h[8] = static_cast<char>(hc);
  h[9] = static_cast<char>(hc >> 8);
  return h;
}

// Reads everything queued for sending in 4096-byte pieces until tx_read_bytes returns 0 or less,
// so the 5000-byte payload needs more than one read.
std::string drain(krel_proto_framer& f) {
  std::string out;
  char buf[4096];
  int n;
  while ((n = f.tx_read_bytes(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

// Returns the wire bytes of one message-type-1 frame with the given service name and payload,
// produced by a separate framer.
std::string encode_frame(const std::string& service, const std::string& payload) {
  krel_proto_framer tx;
  krel_frameinfo info;
  info.set_proto_name("krel_client_rpc.text_block");
  info.set_rpc_service_name(service);
  info.set_message_type(1);
  EXPECT_EQ(1, tx.tx_send_block(info, payload.data(), static_cast<int>(payload.size())));
  return drain(tx);
}

struct received {
  std::string service;
  std::string payload;
};

// Takes every frame ready in rx; clearing the frame between takes keeps one payload from carrying
// over into the next.
std::vector<received> take_all(krel_proto_framer& rx) {
  std::vector<received> frames;
  krel_rpc_frame frame;
  while (rx.rx_take_block(frame)) {
    frames.push_back({frame.info->rpc_service_name(),
                      std::string(reinterpret_cast<const char*>(frame.payload.get()), static_cast<size_t>(frame.length))});
    frame.clear();
  }
  return frames;
}

TEST(LineFramer, BlockWireFormatMatchesZlibChecksums) {
  krel_line_framer_basic f;
  const std::string data = "hello, block";
  ASSERT_EQ(1, f.tx_store_data_block(data.data(), static_cast<int>(data.size())));
  // A null pointer with length 0 queues an empty block.
  ASSERT_EQ(1, f.tx_store_data_block(nullptr, 0));
  std::string wire(static_cast<size_t>(f.tx_bytes_queued()), '\0');
  ASSERT_EQ(static_cast<int>(wire.size()), f.tx_read_bytes(wire.data(), static_cast<int>(wire.size())));
  std::string expected = header_for(static_cast<uint32_t>(data.size()), zlib_crc(data.data(), data.size())) + data +
                         header_for(0, 0);
  EXPECT_EQ(expected, wire);
  // The empty block is exactly ten bytes with length and data checksum zero.
  EXPECT_EQ(std::string(8, '\0'), wire.substr(wire.size() - 10, 8));
}

TEST(LineFramer, RefusesToSendOversizedBlock) {
  krel_line_framer_basic f;
  std::vector<uint8_t> big(krel_line_framer_basic::max_block_size + 1);
  // One byte over max_block_size is refused and nothing is queued, while exactly max_block_size is
  // accepted.
  EXPECT_EQ(0, f.tx_store_data_block(big.data(), static_cast<int>(big.size())));
  EXPECT_EQ(0, f.tx_bytes_queued());
  EXPECT_EQ(1, f.tx_store_data_block(big.data(), static_cast<int>(krel_line_framer_basic::max_block_size)));
}

TEST(LineFramer, OversizedLengthIsRejectedAtTheHeaderWithoutAllocating) {
  krel_line_framer_basic f;
  std::string h = header_for(krel_line_framer_basic::max_block_size + 1, 0);
  // alloc_watch reports the largest allocation made between start and stop; keeping it small shows
  // the header's length is rejected before any buffer is sized from it.
  alloc_watch_start();
  f.rx_store_framed_bytes(h.data(), 10);
  int available = f.rx_get_data_block_available();
  size_t largest = alloc_watch_stop();
  EXPECT_EQ(0, available);
  ASSERT_NE(nullptr, f.failure_text());
  EXPECT_STREQ("receive data corruption", f.failure_text());
  EXPECT_LT(largest, size_t{100000});

  // The limit itself is allowed: the layer waits for the data.
  krel_line_framer_basic g;
  std::string at_limit = header_for(krel_line_framer_basic::max_block_size, 0);
  g.rx_store_framed_bytes(at_limit.data(), 10);
  // Only a header was stored, so no block is available yet.
  EXPECT_EQ(0, g.rx_get_data_block_available());
  EXPECT_EQ(nullptr, g.failure_text());
  EXPECT_EQ(krel_line_framer_basic::rx_want_data, g.state());
}

TEST(ProtoFramer, FramesArriveWholeWhateverTheReadSizes) {
  const std::vector<std::string> payloads = {"", "x", std::string(64, 'a'), std::string(5000, 'b')};
  for (const auto& payload : payloads) {
    const std::string wire = encode_frame("svc", payload);
    // Chunks of 1, 3 and 10 bytes split the header and payload at many points, while 4073 and the
    // whole wire cover large reads.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{10}, size_t{4073}, wire.size()}) {
      SCOPED_TRACE("payload " + std::to_string(payload.size()) + " chunk " + std::to_string(chunk));
      krel_proto_framer rx;
      std::vector<received> got;
      for (size_t at = 0; at < wire.size(); at += chunk) {
        size_t n = std::min(chunk, wire.size() - at);
        // Each store must accept every byte it is given.
        ASSERT_EQ(static_cast<int>(n), rx.rx_store_framed_bytes(wire.data() + at, static_cast<int>(n)));
        auto frames = take_all(rx);
        // Until the last chunk is stored, the frame is incomplete and must not be delivered.
        if (at + n < wire.size()) {
          EXPECT_TRUE(frames.empty()) << "delivered early at " << at;
        }
        got.insert(got.end(), frames.begin(), frames.end());
      }
      ASSERT_EQ(1u, got.size());
      EXPECT_EQ("svc", got[0].service);
      EXPECT_EQ(payload, got[0].payload);
      EXPECT_EQ(nullptr, rx.failure_text());
    }
  }
}

TEST(ProtoFramer, TwoFramesInOneReadAreDeliveredInOrder) {
  // Both frames arrive in one store and come out in order; the second has an empty payload.
  std::string wire = encode_frame("first", "one") + encode_frame("second", "");
  krel_proto_framer rx;
  rx.rx_store_framed_bytes(wire.data(), static_cast<int>(wire.size()));
  auto got = take_all(rx);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ("first", got[0].service);
  EXPECT_EQ("one", got[0].payload);
  EXPECT_EQ("second", got[1].service);
  EXPECT_EQ("", got[1].payload);
}

TEST(ProtoFramer, CorruptedByteAnywhereStopsTheStreamForGood) {
  const std::string first = encode_frame("first", "payload of the first frame");
  const std::string second = encode_frame("second", "payload of the second frame");
  const std::string wire = first + second;
  for (size_t pos = 0; pos < wire.size(); ++pos) {
    SCOPED_TRACE("byte " + std::to_string(pos));
    std::string bad = wire;
    // Flipping the 0x20 bit at each position in turn covers the headers, checksums and payloads of
    // both frames.
    bad[pos] = static_cast<char>(bad[pos] ^ 0x20);
    krel_proto_framer rx;
    rx.rx_store_framed_bytes(bad.data(), static_cast<int>(bad.size()));
    auto got = take_all(rx);
    // Only frames wholly before the damaged one come through.
    EXPECT_EQ(pos < first.size() ? 0u : 1u, got.size());
    ASSERT_NE(nullptr, rx.failure_text());
    EXPECT_NE(std::string::npos, std::string(rx.failure_text()).find("receive data corruption")) << rx.failure_text();
    // Nothing more is accepted as a frame after the failure.
    rx.rx_store_framed_bytes(second.data(), static_cast<int>(second.size()));
    EXPECT_TRUE(take_all(rx).empty());
  }
}

TEST(ProtoFramer, UnparsableFrameInformationFailsWithProtoParseFailed) {
  krel_line_framer_basic lower;
  const char junk[] = "\xff\xff\xff";  // a truncated varint field
  // The lower framer writes the junk as a block followed by an empty block, both with valid
  // checksums. The proto framer therefore fails on parsing rather than on corruption.
  lower.tx_store_data_block(junk, 3);
  lower.tx_store_data_block(nullptr, 0);
  std::string wire(static_cast<size_t>(lower.tx_bytes_queued()), '\0');
  lower.tx_read_bytes(wire.data(), static_cast<int>(wire.size()));
  krel_proto_framer rx;
  rx.rx_store_framed_bytes(wire.data(), static_cast<int>(wire.size()));
  EXPECT_EQ(0, rx.rx_get_block_available());
  ASSERT_NE(nullptr, rx.failure_text());
  EXPECT_STREQ("proto parse failed", rx.failure_text());
}

TEST(ProtoFramer, ResetStartsAFreshStream) {
  krel_proto_framer rx;
  std::string bad = header_for(5, 0);
  // Flipping a length bit after the header checksum was computed makes the header fail its check.
  bad[0] ^= 1;
  rx.rx_store_framed_bytes(bad.data(), 10);
  ASSERT_NE(nullptr, rx.failure_text());
  // reset clears the failure, and the same framer then accepts a fresh frame.
  rx.reset();
  EXPECT_EQ(nullptr, rx.failure_text());
  std::string wire = encode_frame("again", "ok");
  rx.rx_store_framed_bytes(wire.data(), static_cast<int>(wire.size()));
  ASSERT_EQ(1u, take_all(rx).size());
}

}  // namespace
