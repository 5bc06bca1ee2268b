// krel_line_framer_basic: cuts a byte stream into blocks, each with a 10-byte header holding
// its length and two CRC-32 checks; a block is handed up only whole and with both checks passed.
#pragma once

#include <cstdint>
#include <memory>

#include "net/data_queue.h"

class krel_line_framer_basic {
 public:
  static constexpr uint32_t max_block_size = 4000000;
  static constexpr int header_size = 10;

  enum receive_state { rx_failed = 0, rx_want_header = 1, rx_want_data = 2, rx_block_ready = 3 };

  // Encodes one block into the outgoing queue; a null data pointer sends an empty block.
  int tx_store_data_block(const void* data, int length);
  int rx_store_framed_bytes(const void* data, int length);
  int rx_get_data_block_available();
  // Hands out the ready block (ownership passes to the caller); returns 1, or 0 with none ready.
  int rx_get_data_block(std::unique_ptr<uint8_t[]>& block, int& length);

  // Outgoing bytes, in order: copy up to size of them out and drop them from the queue.
  int tx_read_bytes(void* buffer, int size);
  int tx_bytes_queued() const { return outgoing_bytes_; }
  // Free receive space: the incoming queue has no limit.
  int rx_free_space() const { return incoming_.get_remaining_space(); }

  const char* failure_text() const { return state_ == rx_failed ? "receive data corruption" : nullptr; }
  int state() const { return state_; }
  void reset();

 private:
  void read_header();

  // Byte counts kept alongside the queues, which would otherwise walk their buffers to count.
  krel_data_queue outgoing_;
  krel_data_queue incoming_;
  int outgoing_bytes_ = 0;
  int incoming_bytes_ = 0;
  int state_ = rx_want_header;
  uint32_t expected_length_ = 0;
  uint32_t expected_crc_ = 0;
  std::unique_ptr<uint8_t[]> block_;
};
