/*
 * Layers frame information over the line framer. Every message goes out as a block holding the
 * serialised krel_frameinfo, followed by a block holding the payload, and incoming blocks are read
 * back in the same pairs. On receipt, a parsed frame info waits in pending_info_ until its payload
 * block also arrives, so rx_take_block hands the two out together. The first failure, from this
 * layer or the one below, is kept as text in failure_, and from then on no frame is handed out
 * until reset.
 */
#include "krel_rpc/proto_framer.h"

#include <vector>

#include "core/log.h"
#include "krel_rpc/rpc_notify.h"

namespace {
constexpr uint32_t max_size = krel_line_framer_basic::max_block_size;
}

int krel_proto_framer::tx_send_block(const krel_frameinfo& info, const void* payload, int length) {
  // Both blocks are limited to the line framer's maximum so that neither is refused below for
  // size.
  if (length < 0 || static_cast<uint32_t>(length) > max_size) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                    "Error in krel_proto_framer::tx_send_block(), data frame size %d is too large.", length);
    return 0;
  }
  size_t info_size = info.ByteSizeLong();
  if (info_size > max_size) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                    "Error in krel_proto_framer::tx_send_block(), proto frame size %d is too large.",
                    static_cast<int>(info_size));
    return 0;
  }
  // Frame information is small; a stack buffer covers the usual case without allocating.
  uint8_t small[512];
  std::vector<uint8_t> large;
  uint8_t* buffer = small;
  if (info_size > sizeof small) {
    large.resize(info_size);
    buffer = large.data();
  }
  if (!info.SerializeToArray(buffer, static_cast<int>(info_size))) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_channel,
                    "Error in krel_proto_framer::tx_send_block(), proto serialize failed?");
    return 0;
  }
  if (!lower_.tx_store_data_block(buffer, static_cast<int>(info_size))) return 0;
  // A null payload sends an empty second block, so the receiver still gets a complete pair.
  if (!lower_.tx_store_data_block(payload, payload ? length : 0)) {
    failure_ += "can't store data to framer - ";
    const char* lower_text = lower_.failure_text();
    failure_ += lower_text ? lower_text : "(null)";
    krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_channel,
                         "Error in krel_proto_framer::tx_send_block() 1, " + failure_);
    return 0;
  }
  return 1;
}

int krel_proto_framer::rx_store_framed_bytes(const void* data, int length) {
  int stored = lower_.rx_store_framed_bytes(data, length);
  const char* lower_text = lower_.failure_text();
  // Only the first lower failure is recorded and reported; later calls leave that text as it is.
  if (lower_text && failure_.empty()) {
    failure_ = lower_text;
    krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_channel,
                         std::string("Error in krel_proto_framer::rx_store_framed_bytes(), lower layer failed - ") +
                             lower_text);
  }
  return stored;
}

// Takes the lower layer's next block; on a lower-layer failure composes this layer's failure.
// Returns 1 with a block, 0 when none is ready or the layer failed.
int krel_proto_framer::take_lower_block(std::unique_ptr<uint8_t[]>& block, int& length, const char* failed_prefix,
                                        const char* read_prefix, const char* notice_prefix) {
  // A block reported available but not handed out gets read_prefix; no block with the lower layer
  // failed gets failed_prefix. No block and no failure just returns 0 and sets nothing.
  if (lower_.rx_get_data_block_available()) {
    if (lower_.rx_get_data_block(block, length)) return 1;
    failure_ = read_prefix;
  } else {
    const char* lower_text = lower_.failure_text();
    if (!lower_text) return 0;
    failure_ = failed_prefix;
  }
  const char* lower_text = lower_.failure_text();
  failure_ += lower_text ? lower_text : "(null)";
  krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_channel, notice_prefix + failure_);
  return 0;
}

int krel_proto_framer::rx_get_block_available() {
  if (!failure_.empty()) return 0;
  // pending_info_ survives calls that return 0 while the payload block is still arriving, so the
  // info block is never read twice.
  if (!pending_info_) {
    std::unique_ptr<uint8_t[]> block;
    int length = 0;
    if (!take_lower_block(block, length, "block unframer failure 1 - ", "block read failure 1? - ",
                          "Error in krel_proto_framer::rx_get_block_available() 1, "))
      return 0;
    auto info = std::make_unique<krel_frameinfo>();
    // A parse failure is kept like the lower-layer failures, so nothing more is handed out before
    // reset.
    if (!info->ParseFromArray(block.get(), length)) {
      failure_ = "proto parse failed";
      krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_channel,
                           "Error in krel_proto_framer::rx_get_block_available(), " + failure_);
      return 0;
    }
    pending_info_ = std::move(info);
  }
  if (payload_pending_) return 1;
  if (!take_lower_block(pending_payload_, pending_length_, "block unframer failure 2 - ", "block read failure 2? - ",
                        "Error in krel_proto_framer::rx_get_block_available() 2, "))
    return 0;
  payload_pending_ = true;
  return 1;
}

int krel_proto_framer::rx_take_block(krel_rpc_frame& frame) {
  if (!rx_get_block_available()) return 0;
  frame.info = std::move(pending_info_);
  frame.payload = std::move(pending_payload_);
  frame.length = pending_length_;
  pending_length_ = 0;
  // Clearing the flag makes the next call start again with an info block.
  payload_pending_ = false;
  return 1;
}

const char* krel_proto_framer::failure_text() const {
  if (!failure_.empty()) return failure_.c_str();
  const char* lower_text = lower_.failure_text();
  if (lower_text) {
    // Logged when the lower layer failed but this layer set no text; the lower text is then
    // returned as the reason.
    krel_rpc_notify(krel_notice_hardfail, krel_subsystem_rpc_channel,
                    "Error in krel_proto_framer(), no failure reason set, but underlying framer failed with '%s'.",
                    lower_text);
  }
  return lower_text;
}

// Resets the line framer too, which drops the queued bytes in both directions.
void krel_proto_framer::reset() {
  lower_.reset();
  failure_.clear();
  pending_info_.reset();
  pending_payload_.reset();
  pending_length_ = 0;
  payload_pending_ = false;
}
