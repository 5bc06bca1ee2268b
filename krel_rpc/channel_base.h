// krel_rpc_channel_base: the one-line protocol negotiation in front of the frame layer, in the
// client role (sends the request, reads the answer) or the server role (the reverse). Owns no
// socket: it takes received bytes and hands out bytes to send.
#pragma once

#include <string>

#include "krel_rpc/proto_framer.h"

class krel_rpc_channel_base {
 public:
  static constexpr const char* protocol_name = "krel_proto_rpc_1.0";
  static constexpr int line_capacity = 5999;

  enum role_value { role_client = 1, role_server = 2 };
  enum state_value {
    st_client_unsent = 0,
    st_server_wait_request = 1,
    st_server_ack_unsent = 2,
    st_server_nack_unsent = 3,
    st_client_wait_answer = 4,
    st_failed = 5,
    st_open = 6,
    st_destroyed = 7,
  };

  explicit krel_rpc_channel_base(int role);
  ~krel_rpc_channel_base();
  krel_rpc_channel_base(const krel_rpc_channel_base&) = delete;
  krel_rpc_channel_base& operator=(const krel_rpc_channel_base&) = delete;

  void reset();
  int rx_store_bytes(const void* data, int length);
  int tx_get_bytes(void* buffer, int size);
  // 0 when failed, otherwise the frame layer's free receive space (-1: no limit).
  int rx_space_available() const;
  const char* failure_text() const;
  int rx_get_block_available();
  int rx_take_block(krel_rpc_frame& frame);
  int tx_send_block(const krel_frameinfo& info, const void* payload, int length);

  int role() const { return role_; }
  int state() const { return state_; }
  bool is_open() const { return state_ == st_open; }
  const std::string& request_line() const { return request_line_; }
  const std::string& answer_line() const { return answer_line_; }

 private:
  void client_interpret_answer();
  void server_interpret_request();
  void fail(const char* reason);
  void refuse(const char* reason);
  int send_line(const std::string& line, void* buffer, int size, const char* what);

  int role_;
  int state_ = st_failed;
  std::string request_line_;
  std::string answer_line_;
  std::string failure_;
  bool has_failure_ = false;
  std::string line_;
  krel_proto_framer framer_;
};
