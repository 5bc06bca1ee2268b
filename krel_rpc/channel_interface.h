// krel_rpc_channel_interface: the service layer of an RPC connection. Application code sends
// packets and transactions to named services and registers handlers for what arrives; the
// owner moves whole frames between this queue and the authenticated channel. Runs the "rpc/ping"
// keepalive that measures latency in both directions.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "krel_rpc/frame.h"
#include "krel_rpc/rpc_handlers.h"

// failed is 1 when the ping did not complete; the four figures are in milliseconds.
struct krel_rpc_channel_interface_node;

using krel_rpc_keepalive_callback = void (*)(void* user_data, int failed, int own_latency, int own_average,
                                             int peer_latency, int peer_average);

class krel_rpc_channel_interface {
 public:
  static constexpr int max_message_size = 4000000;
  static constexpr int initial_keepalive_countdown = 30;
  static constexpr const char* keepalive_service = "rpc/ping";

  enum message_type_value { msg_packet = 1, msg_request = 2, msg_response = 3, msg_failure = 4 };

  krel_rpc_channel_interface();
  ~krel_rpc_channel_interface();
  krel_rpc_channel_interface(const krel_rpc_channel_interface&) = delete;
  krel_rpc_channel_interface& operator=(const krel_rpc_channel_interface&) = delete;

  // Both take ownership of the handler, also when they refuse it (it is then destroyed).
  int register_packet_handler(krel_rpc_channel_packet_handler_base* handler);
  int register_transaction_handler(krel_rpc_channel_transaction_handler_base* handler);

  int tx_send_packet(const char* service_name, const google::protobuf::MessageLite& message);
  // Takes ownership; on 0 the transaction is already destroyed without completing.
  int tx_own_and_send_transaction(krel_rpc_channel_transaction_private_base* transaction);

  // Dispatches one received frame; the caller keeps (and later frees) the frame.
  void rx_store_block(const krel_frameinfo& info, const uint8_t* payload, int length);

  // Outgoing frames in order; ownership of a taken frame passes to the caller.
  int tx_frame_available() const { return queue_head_ != nullptr; }
  int tx_take_frame(krel_rpc_frame& frame);

  // The once-a-second duty: transaction timeouts and the keepalive ping.
  void tick();
  // Disables sending and completes every pending transaction with code 30.
  void shutdown();
  bool is_disabled() const { return disabled_; }

  void set_keepalive_callback(krel_rpc_keepalive_callback callback, void* user_data) {
    keepalive_callback_ = callback;
    keepalive_user_data_ = user_data;
  }
  int own_latency() const { return own_latency_; }
  int own_average() const { return own_average_; }
  int peer_latency() const { return peer_latency_; }
  int peer_average() const { return peer_average_; }
  int keepalive_countdown() const { return keepalive_countdown_; }
  int pending_transaction_count() const { return static_cast<int>(pending_.size()); }

  // Where the ping round trip is measured from (milliseconds); the program clock by default.
  void set_clock(int64_t (*clock)()) { clock_ = clock; }

  // Used by the transaction handlers to answer a request.
  void send_transaction_response(const krel_frameinfo& request, const google::protobuf::MessageLite& response);
  void send_transaction_failure_response(const krel_frameinfo& request, int code, const char* text);

  // Completion of a keepalive ping (public so the ping transaction can reach it).
  void update_my_latency(int result_code, const std::string& result_text, int peer_reported_latency);

 private:
  using node = krel_rpc_channel_interface_node;
  void queue_frame(std::unique_ptr<krel_frameinfo> info, std::unique_ptr<uint8_t[]> payload, int length);
  // Serialises message into a new buffer; 0 (with the notice) on failure.
  int serialise(const google::protobuf::MessageLite& message, const char* prefix, const char* service_name,
                std::unique_ptr<uint8_t[]>& payload, int& length);
  void handle_received_packet(const krel_frameinfo& info, const uint8_t* payload, int length);
  void handle_received_transaction(const krel_frameinfo& info, const uint8_t* payload, int length);
  void handle_transaction_response(const krel_frameinfo& info, const uint8_t* payload, int length);
  void send_keepalive_ping();

  node* queue_head_ = nullptr;
  node* queue_tail_ = nullptr;
  // Newest first, as they were sent.
  std::list<std::unique_ptr<krel_rpc_channel_transaction_private_base>> pending_;
  std::vector<std::unique_ptr<krel_rpc_channel_packet_handler_base>> packet_handlers_;
  std::vector<std::unique_ptr<krel_rpc_channel_transaction_handler_base>> transaction_handlers_;
  int64_t ping_sent_ms_ = 0;
  int keepalive_countdown_ = initial_keepalive_countdown;
  int own_latency_ = 0;
  int own_average_ = 0;
  int peer_latency_ = 0;
  int peer_average_ = 0;
  krel_rpc_keepalive_callback keepalive_callback_ = nullptr;
  void* keepalive_user_data_ = nullptr;
  bool disabled_ = false;
  int64_t (*clock_)();
};
