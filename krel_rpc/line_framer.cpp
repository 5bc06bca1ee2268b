/*
 * Frames outgoing data blocks and unframes incoming bytes. Sending puts a 10-byte header and then
 * the data into the outgoing queue, which tx_read_bytes drains. The header holds the length and
 * the data's CRC-32 as little-endian 32-bit values, then the low 16 bits of the CRC-32 of those 8
 * bytes. Receiving appends bytes to the incoming queue and moves through want-header, want-data
 * and block-ready. Any of these puts it in the failed state, which lasts until reset: a bad header
 * checksum, an oversize length, a failed allocation or a data checksum mismatch. The byte counters
 * mirror both queues and change with every queue read and write.
 */
#include "krel_rpc/line_framer.h"

#include <new>

#include "core/encoding.h"
#include "core/log.h"
#include "krel_rpc/rpc_notify.h"

namespace {

void put_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// Length 0 or null data sends an empty block whose data CRC field is 0; a 5-byte block gets a
// header starting 05 00 00 00.
int krel_line_framer_basic::tx_store_data_block(const void* data, int length) {
  if (length < 0 || static_cast<uint32_t>(length) > max_block_size) {
    krel_rpc_notify(krel_notice_hardfail, krel_subsystem_line_framer,
           "Error in krel_line_framer_basic::tx_store_data_block(), data frame size %d is too large.", length);
    return 0;
  }
  if (!data) length = 0;
  uint8_t header[header_size];
  put_le32(header, static_cast<uint32_t>(length));
  put_le32(header + 4, length ? crc32(data, static_cast<size_t>(length)) : 0);
  uint32_t header_crc = crc32(header, 8);
  // Only the low two bytes of the header CRC are sent, and only those are compared on receipt.
  header[8] = static_cast<uint8_t>(header_crc);
  header[9] = static_cast<uint8_t>(header_crc >> 8);
  int stored = outgoing_.write_bytes(header, header_size);
  if (length) stored += outgoing_.write_bytes(data, length);
  outgoing_bytes_ += stored;
  // Out of memory part-way: the stream is unusable from here on, which the peer's checks will see.
  return stored == header_size + length ? 1 : 0;
}

int krel_line_framer_basic::rx_store_framed_bytes(const void* data, int length) {
  if (length <= 0 || !data) return 0;
  int requested = length;
  // One call stores at most max_block_size bytes. The return value tells the caller how many were
  // taken, so it can offer the rest again.
  if (static_cast<uint32_t>(length) > max_block_size) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_line_framer, "Error in krel_line_framer_basic::rx_store_framed_bytes(), tried to store %d bytes?",
           requested);
    length = static_cast<int>(max_block_size);
  }
  int stored = incoming_.write_bytes(data, length);
  incoming_bytes_ += stored;
  if (stored < length) {
    krel_rpc_notify(krel_notice_softfail, krel_subsystem_line_framer,
                    "Error in krel_line_framer_basic::rx_store_framed_bytes(), tried to store %d bytes but only stored "
                    "%d.",
                    length, stored);
  }
  // The header is read as soon as 10 bytes are present, so a bad header or an oversize length
  // fails before any data has to arrive.
  if (state_ == rx_want_header && incoming_bytes_ >= header_size) read_header();
  return stored;
}

void krel_line_framer_basic::read_header() {
  uint8_t header[header_size];
  // The 10 header bytes are consumed even when the checks below fail.
  incoming_bytes_ -= incoming_.read_block(header, header_size);
  uint32_t computed = crc32(header, 8);
  auto low = static_cast<uint8_t>(computed);
  auto second = static_cast<uint8_t>(computed >> 8);
  if (low != header[8] || second != header[9]) {
    krel_rpc_notify(krel_notice_perr, krel_subsystem_line_framer,
           "Error in krel_line_framer_basic::rx_get_pull_frame_header(), expected header checksum of 0x%02x%02x, "
           "got 0x%02x%02x instead.",
           header[8], header[9], low, second);
    state_ = rx_failed;
    return;
  }
  expected_length_ = get_le32(header);
  expected_crc_ = get_le32(header + 4);
  // The limit is checked here, before anything is allocated or awaited for the data.
  if (expected_length_ > max_block_size) {
    krel_rpc_notify(krel_notice_perr, krel_subsystem_line_framer,
           "Error in krel_line_framer_basic::rx_get_pull_frame_header(), received frame size %d exceeds hardcoded "
           "max of %d.",
           static_cast<int>(expected_length_), static_cast<int>(max_block_size));
    state_ = rx_failed;
    return;
  }
  state_ = rx_want_data;
}

int krel_line_framer_basic::rx_get_data_block_available() {
  if (state_ == rx_failed) return 0;
  if (state_ == rx_block_ready) return 1;
  if (state_ == rx_want_header) {
    if (incoming_bytes_ < header_size) return 0;
    read_header();
    if (state_ != rx_want_data) return 0;
  }
  // Returns 0 until the whole block is queued. Bytes of the next frame may already follow it and
  // stay queued.
  if (static_cast<uint32_t>(incoming_bytes_) < expected_length_) return 0;
  // An empty block still gets a buffer of its own, so a taken block is never null.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[expected_length_ ? expected_length_ : 1]);
  if (!data) {
    krel_rpc_notify(krel_notice_hardfail, krel_subsystem_line_framer,
           "Error in krel_line_framer_basic::rx_get_data_block_available(), unable to allocate space for frame of "
           "size %d.",
           static_cast<int>(expected_length_));
    state_ = rx_failed;
    return 0;
  }
  // A zero-length block reads nothing and its CRC is taken as 0, matching what the sender writes.
  if (expected_length_) incoming_bytes_ -= incoming_.read_block(data.get(), static_cast<int>(expected_length_));
  uint32_t computed = expected_length_ ? crc32(data.get(), expected_length_) : 0;
  if (computed != expected_crc_) {
    krel_rpc_notify(krel_notice_perr, krel_subsystem_line_framer,
           "Error in krel_line_framer_basic::rx_get_data_block_available(), frame of size %d, expected checksum of "
           "0x%08x but got 0x%08x instead.",
           static_cast<int>(expected_length_), expected_crc_, computed);
    state_ = rx_failed;
    return 0;
  }
  block_ = std::move(data);
  state_ = rx_block_ready;
  return 1;
}

int krel_line_framer_basic::rx_get_data_block(std::unique_ptr<uint8_t[]>& block, int& length) {
  if (!rx_get_data_block_available()) return 0;
  block = std::move(block_);
  length = static_cast<int>(expected_length_);
  // The next header is read on the next call to rx_get_data_block_available or
  // rx_store_framed_bytes.
  state_ = rx_want_header;
  return 1;
}

int krel_line_framer_basic::tx_read_bytes(void* buffer, int size) {
  if (size <= 0) return 0;
  int n = outgoing_.read_block(buffer, size);
  outgoing_bytes_ -= n;
  return n;
}

// The only way out of rx_failed. Queued bytes in both directions are dropped.
void krel_line_framer_basic::reset() {
  outgoing_.clear();
  incoming_.clear();
  outgoing_bytes_ = 0;
  incoming_bytes_ = 0;
  block_.reset();
  expected_length_ = 0;
  expected_crc_ = 0;
  state_ = rx_want_header;
}
