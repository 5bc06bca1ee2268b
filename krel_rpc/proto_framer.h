// krel_proto_framer: sends every message as two blocks of the line framer, the serialised frame
// information and then the payload, and hands up received frames as that pair.
#pragma once

#include <string>

#include "krel_rpc/frame.h"
#include "krel_rpc/line_framer.h"

class krel_proto_framer {
 public:
  int tx_send_block(const krel_frameinfo& info, const void* payload, int length);
  int rx_store_framed_bytes(const void* data, int length);
  int rx_get_block_available();
  // Hands out the pending frame (ownership passes to the caller); 0 when none is complete.
  int rx_take_block(krel_rpc_frame& frame);

  int tx_read_bytes(void* buffer, int size) { return lower_.tx_read_bytes(buffer, size); }
  int tx_bytes_queued() const { return lower_.tx_bytes_queued(); }
  int rx_free_space() const { return lower_.rx_free_space(); }

  // The failure text, or null while the layer is sound.
  const char* failure_text() const;
  void reset();

 private:
  void set_failure_from_lower(const char* prefix_failed, const char* prefix_read, const char* notice_prefix,
                              bool take_failed);
  int take_lower_block(std::unique_ptr<uint8_t[]>& block, int& length, const char* failed_prefix,
                       const char* read_prefix, const char* notice_prefix);

  krel_line_framer_basic lower_;
  std::string failure_;
  std::unique_ptr<krel_frameinfo> pending_info_;
  std::unique_ptr<uint8_t[]> pending_payload_;
  int pending_length_ = 0;
  bool payload_pending_ = false;
};
