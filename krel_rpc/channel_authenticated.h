// krel_rpc_channel_authenticated: wraps the negotiating channel and, before any application
// frame may pass, runs the three-way challenge exchange in which each side proves it holds the
// private key of a public key that the root key has endorsed. Both roles.
#pragma once

#include <string>

#include "krel_rpc/channel_base.h"
#include "krel_rpc/krk.h"
#include "krel_rpc/proto/krel_rpc_channel_auth.pb.h"

class krel_rpc_channel_authenticated;

// Told once when the exchange ends: failure is null on success.
using krel_rpc_channel_status_callback = void (*)(krel_rpc_channel_authenticated* channel, void* user_data,
                                                  const char* failure);

class krel_rpc_channel_authenticated {
 public:
  static constexpr const char* auth_proto_name = "krel_rpc.krel_rpc_channel_auth";
  static constexpr int nonce_length = 16;
  static constexpr int max_auth_message_size = 8192;

  enum state_value {
    st_server_wait_client_nonce = 1,
    st_client_wait_server_nonce = 2,
    st_server_wait_client_hash = 3,
    st_client_wait_verdict = 4,
    st_authenticated = 5,
    st_failed = 6,
  };
  enum auth_type_value {
    auth_client_nonce = 1,
    auth_server_nonce = 2,
    auth_client_hash = 3,
    auth_verdict = 4,
    auth_close = 5,
  };

  // own_key is not owned and must outlive the channel; root_key is the key that endorses peer
  // keys (not owned either). A null or public-only own key fails the channel with "Internal Error".
  krel_rpc_channel_authenticated(const krk* own_key, const krk* root_key, int role);
  krel_rpc_channel_authenticated(const krel_rpc_channel_authenticated&) = delete;
  krel_rpc_channel_authenticated& operator=(const krel_rpc_channel_authenticated&) = delete;

  int rx_store_bytes(const void* data, int length);
  int tx_get_bytes(void* buffer, int size) { return base_.tx_get_bytes(buffer, size); }
  int rx_space_available() const { return base_.rx_space_available(); }
  // The failure text or null. Picks up a failure of the negotiation or frame layer first.
  const char* failure_text();

  // Application frames, released only once authenticated.
  int rx_get_block_available();
  int rx_take_block(krel_rpc_frame& frame);
  int tx_send_block(const krel_frameinfo& info, const void* payload, int length);

  const char* peer_name() const { return peer_key_ ? peer_key_->name().c_str() : nullptr; }
  void set_status_callback(krel_rpc_channel_status_callback callback, void* user_data) {
    callback_ = callback;
    callback_data_ = user_data;
  }

  int role() const { return role_; }
  int state() const { return state_; }
  bool is_authenticated() const { return state_ == st_authenticated; }
  krel_rpc_channel_base& base() { return base_; }
  const std::string& own_nonce() const { return own_nonce_; }

 private:
  void client_start();
  void send_oob_auth_proto(const krel_rpc::krel_rpc_channel_auth& message);
  void handle_auth_packet(const krel_rpc_frame& frame);
  void client_handle_server_nonce(const krel_rpc::krel_rpc_channel_auth& message);
  void client_handle_verdict(const krel_rpc::krel_rpc_channel_auth& message);
  void server_handle_client_nonce(const krel_rpc::krel_rpc_channel_auth& message);
  void try_finish_3way_handshake(const krel_rpc::krel_rpc_channel_auth& message);
  // Imports and root-checks a peer's public key text; 1 or 0.
  int accept_peer_key(const std::string& text);
  void send_simple(int auth_type, int verdict);
  void general_auth_failure(const char* reason);

  int role_;
  int state_ = st_failed;
  std::string failure_;
  bool has_failure_ = false;
  krel_rpc_channel_base base_;
  krel_rpc_frame pending_;
  krel_rpc_channel_status_callback callback_ = nullptr;
  void* callback_data_ = nullptr;
  std::string own_nonce_;
  std::unique_ptr<krk> peer_key_;
  bool key_rejected_ = false;  // server: the client's key failed its checks; refuse at its hash
  const krk* own_key_;
  const krk* root_key_;
};
