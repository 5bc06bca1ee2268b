/*
 * Runs a challenge exchange on top of the negotiating channel. The client sends a nonce and its
 * public key. The server answers with its own nonce, its key, and server_hash (ss over the
 * client's nonce), which the client checks with vss. The client then returns ss over the server's
 * nonce, and the server ends with a verdict of 1 (accept) or 2 (refuse). Each exchange message is
 * a frame with owner 1 that is consumed inside rx_get_block_available. general_auth_failure
 * records the first failure, drops the nonce and peer key, and reports through the status
 * callback.
 */
#include "krel_rpc/channel_authenticated.h"

#include "core/log.h"
#include "krel_rpc/rpc_notify.h"

using krel_rpc::krel_rpc_channel_auth;

namespace {
void auth_notice(int categories, const char* text) {
  krel_rpc_notify_text(categories, krel_subsystem_rpc_auth, text);
}
}  // namespace

// The client starts sending at construction, while the server only checks that it has keys to
// answer with and then waits. Any other role sets st_failed without calling general_auth_failure,
// so has_failure_ stays false.
krel_rpc_channel_authenticated::krel_rpc_channel_authenticated(const krk* own_key, const krk* root_key, int role)
    : role_(role), base_(role), own_key_(own_key), root_key_(root_key) {
  if (role == krel_rpc_channel_base::role_client) {
    client_start();
  } else if (role == krel_rpc_channel_base::role_server) {
    state_ = st_server_wait_client_nonce;
    if (!own_key_ || !own_key_->has_private_key() || !root_key_ || root_key_->empty())
      general_auth_failure("Internal Error");
  } else {
    auth_notice(krel_notice_sanity, "krel_rpc_channel_authenticated created with bogus server/client flag.");
    state_ = st_failed;
  }
}

void krel_rpc_channel_authenticated::client_start() {
  // Without a usable key set (its import failed) there is nothing to prove identity with.
  std::string public_text;
  // epkt fills public_text, the key text sent to the server; an export failure counts the same as
  // a missing key.
  if (!own_key_ || !own_key_->has_private_key() || !root_key_ || root_key_->empty() ||
      !own_key_->epkt(public_text)) {
    state_ = st_client_wait_server_nonce;
    general_auth_failure("Internal Error");
    return;
  }
  // Here the nonce must be exactly nonce_length (16) bytes, while a peer's nonce is accepted at
  // any length of at least 16.
  own_nonce_ = krk_make_nonce();
  if (own_nonce_.size() != nonce_length) {
    general_auth_failure("Internal Error");
    return;
  }
  krel_rpc_channel_auth message;
  message.set_auth_type(auth_client_nonce);
  message.set_client_nonce(own_nonce_);
  message.set_client_public_key(public_text);
  // The state is set before sending so that a send failure, which sets st_failed, is not
  // overwritten afterwards.
  state_ = st_client_wait_server_nonce;
  send_oob_auth_proto(message);
}

void krel_rpc_channel_authenticated::send_oob_auth_proto(const krel_rpc_channel_auth& message) {
  // Messages above max_auth_message_size (8192) set st_failed without a failure text, because the
  // frame is serialized into a fixed stack buffer of that size.
  size_t size = message.ByteSizeLong();
  if (size > static_cast<size_t>(max_auth_message_size)) {
    krel_rpc_notify(krel_notice_sanity, krel_subsystem_rpc_auth,
                    "Error in krel_rpc_channel_authenticated::send_oob_auth_proto(), proto frame size %d is too large.",
                    static_cast<int>(size));
    state_ = st_failed;
    return;
  }
  uint8_t buffer[max_auth_message_size];
  if (!message.SerializeToArray(buffer, static_cast<int>(size))) {
    auth_notice(krel_notice_sanity,
                "Error in krel_rpc_channel_authenticated::send_oob_auth_proto(), proto serialize failed?");
    return;
  }
  // Owner 1 marks an exchange message: rx_get_block_available routes such frames to
  // handle_auth_packet, and tx_send_block refuses them from the upper layer. The frame goes
  // straight to base_, so it is sent whatever this channel's state is, st_failed included.
  krel_frameinfo info;
  info.set_owner(1);
  info.set_proto_name(auth_proto_name);
  base_.tx_send_block(info, buffer, static_cast<int>(size));
}

void krel_rpc_channel_authenticated::send_simple(int auth_type, int verdict) {
  krel_rpc_channel_auth message;
  message.set_auth_type(auth_type);
  // A zero verdict is left unset, as for auth_close.
  if (verdict) message.set_verdict(verdict);
  send_oob_auth_proto(message);
}

int krel_rpc_channel_authenticated::rx_store_bytes(const void* data, int length) {
  int stored = base_.rx_store_bytes(data, length);
  // Authentication frames are handled as they arrive; application frames wait to be taken.
  if (state_ != st_authenticated) rx_get_block_available();
  return stored;
}

const char* krel_rpc_channel_authenticated::failure_text() {
  // A failure of base_ is adopted lazily with a null reason, so failure_ becomes the base text
  // alone.
  if (!has_failure_ && base_.failure_text()) general_auth_failure(nullptr);
  return has_failure_ ? failure_.c_str() : nullptr;
}

// Loops until an application frame is held in pending_ or none can be had. Each owner-1 frame is
// handled and the loop continues, so one call can run several exchange steps from a single read.
// Once has_failure_ is set it returns 0, even with a frame pending.
int krel_rpc_channel_authenticated::rx_get_block_available() {
  while (true) {
    if (has_failure_) return 0;
    if (pending_.info) return 1;
    if (!base_.rx_get_block_available()) {
      // A failed frame layer or negotiation becomes this channel's failure straight away.
      if (base_.failure_text()) general_auth_failure(nullptr);
      return 0;
    }
    krel_rpc_frame frame;
    if (!base_.rx_take_block(frame)) return 0;
    if (frame.info->owner() == 1) {
      handle_auth_packet(frame);
      continue;
    }
    if (state_ == st_authenticated) {
      pending_ = std::move(frame);
      return 1;
    }
    auth_notice(krel_notice_perr,
                "Error in krel_rpc_channel_authenticated::rx_get_block_available(), got data frame in non-data mode?");
    general_auth_failure("Protocol Error");
    return 0;
  }
}

int krel_rpc_channel_authenticated::rx_take_block(krel_rpc_frame& frame) {
  // pending_ is filled by rx_get_block_available and cleared after the move, so the next call
  // fetches a new frame.
  if (!rx_get_block_available()) return 0;
  frame = std::move(pending_);
  pending_.clear();
  return 1;
}

int krel_rpc_channel_authenticated::tx_send_block(const krel_frameinfo& info, const void* payload, int length) {
  // Nothing passes before authentication. A frame claiming owner 1 fails the channel by state
  // only, leaving no failure text.
  if (state_ != st_authenticated) return 0;
  if (info.owner() == 1) {
    auth_notice(krel_notice_sanity, "krel_rpc_channel_authenticated upper layer attempted to send frame owned by us");
    state_ = st_failed;
    return 0;
  }
  return base_.tx_send_block(info, payload, length);
}

void krel_rpc_channel_authenticated::handle_auth_packet(const krel_rpc_frame& frame) {
  if (frame.info->proto_name() != auth_proto_name) {
    krel_rpc_notify_text(krel_notice_perr, krel_subsystem_rpc_auth,
                         std::string("Error in krel_rpc_channel_authenticated::handle_auth_packet(), expected proto "
                                     "type ") +
                             auth_proto_name + ", got type " + frame.info->proto_name() + ".");
    general_auth_failure("Protocol Error");
    return;
  }
  krel_rpc_channel_auth message;
  // Types outside 1 to 5 are rejected here, so once auth_close is handled the tables below are
  // only indexed with 1 to 4.
  if (!message.ParseFromArray(frame.payload.get(), frame.length) || message.auth_type() < auth_client_nonce ||
      message.auth_type() > auth_close) {
    auth_notice(krel_notice_perr, "Error in krel_rpc_channel_authenticated::handle_auth_packet(), parse failed.");
    general_auth_failure("Protocol Error");
    return;
  }
  int type = message.auth_type();
  // auth_close is accepted in any state, st_authenticated included.
  if (type == auth_close) {
    general_auth_failure("Peer Requested Close");
    return;
  }
  // Indexed by type, with entry 0 unused. For example, a server in st_server_wait_client_hash (3)
  // that gets auth_client_nonce (1) finds 1 != 3 and fails with the cnonce notice. After
  // authentication no entry matches, so any later exchange message other than auth_close is a
  // protocol error.
  static const int wait_state_for_type[] = {0, st_server_wait_client_nonce, st_client_wait_server_nonce,
                                            st_server_wait_client_hash, st_client_wait_verdict};
  static const char* const wrong_state_notice[] = {
      nullptr,
      "Error in krel_rpc_channel_authenticated::handle_auth_packet(), not in cnonce wait state.",
      "Error in krel_rpc_channel_authenticated::handle_auth_packet(), not in snonce wait state.",
      "Error in krel_rpc_channel_authenticated::handle_auth_packet(), not in hash wait state.",
      "Error in krel_rpc_channel_authenticated::handle_auth_packet(), not in verdict wait state.",
  };
  if (state_ != wait_state_for_type[type]) {
    auth_notice(krel_notice_perr, wrong_state_notice[type]);
    general_auth_failure("Protocol Error");
    return;
  }
  switch (type) {
    case auth_client_nonce: server_handle_client_nonce(message); break;
    case auth_server_nonce: client_handle_server_nonce(message); break;
    case auth_client_hash: try_finish_3way_handshake(message); break;
    default: client_handle_verdict(message); break;
  }
}

int krel_rpc_channel_authenticated::accept_peer_key(const std::string& text) {
  // The key is stored only after ipkt imports it and vpks checks it against root_key_; on any
  // failure peer_key_ is left unchanged.
  if (text.empty()) return 0;
  auto key = std::make_unique<krk>();
  if (!key->ipkt(text.c_str())) return 0;
  if (!krk::vpks(*key, *root_key_)) return 0;
  peer_key_ = std::move(key);
  return 1;
}

void krel_rpc_channel_authenticated::client_handle_server_nonce(const krel_rpc_channel_auth& message) {
  // A nonce shorter than nonce_length is refused; a longer one is used whole.
  if (message.server_nonce().size() < nonce_length) {
    general_auth_failure("Bad Server Nonce");
    return;
  }
  if (!accept_peer_key(message.server_public_key())) {
    general_auth_failure("Bad Server Public Key");
    return;
  }
  // server_hash must pass vss with the server's key against this side's own nonce. Otherwise
  // auth_close is sent before failing, and the server turns it into 'Peer Requested Close'.
  if (!peer_key_->vss(own_nonce_.c_str(), message.server_hash().c_str())) {
    send_simple(auth_close, 0);
    general_auth_failure("Invalid Login");
    return;
  }
  krel_rpc_channel_auth reply;
  std::string signature;
  // The reply carries ss of the server's nonce made with own_key_.
  if (!own_key_->ss(message.server_nonce().c_str(), signature)) {
    general_auth_failure("Internal Error");
    return;
  }
  reply.set_auth_type(auth_client_hash);
  reply.set_client_hash(signature);
  send_oob_auth_proto(reply);
  // A failed send leaves st_failed in place instead of advancing.
  if (state_ == st_failed) return;
  state_ = st_client_wait_verdict;
}

void krel_rpc_channel_authenticated::client_handle_verdict(const krel_rpc_channel_auth& message) {
  // Only verdict 1 authenticates, and the callback then gets a null failure; 2 or any other value
  // fails the channel.
  if (message.verdict() == 1) {
    state_ = st_authenticated;
    if (callback_) callback_(this, callback_data_, nullptr);
    return;
  }
  auth_notice(krel_notice_perr, "krel_rpc_channel_authenticated::client_handle_auth_failure(), server rejected us.");
  general_auth_failure("Client Credentials Rejected");
}

void krel_rpc_channel_authenticated::server_handle_client_nonce(const krel_rpc_channel_auth& message) {
  if (message.client_nonce().size() < nonce_length) {
    general_auth_failure("Bad Client Nonce");
    return;
  }
  // A key the root did not endorse is refused with the rejecting verdict, which the client only
  // accepts once it waits for one: the exchange runs on and the refusal answers the client's hash.
  // Failing here would leave the client with nothing but a dropped connection.
  key_rejected_ = !accept_peer_key(message.client_public_key());
  std::string signature;
  std::string public_text;
  // The server answers with ss of the client's nonce and its own exported key even when
  // key_rejected_ is set.
  if (!own_key_->ss(message.client_nonce().c_str(), signature) || !own_key_->epkt(public_text)) {
    general_auth_failure("Internal Error");
    return;
  }
  own_nonce_ = krk_make_nonce();
  if (own_nonce_.size() != nonce_length) {
    general_auth_failure("Internal Error");
    return;
  }
  krel_rpc_channel_auth reply;
  reply.set_auth_type(auth_server_nonce);
  reply.set_server_hash(signature);
  reply.set_server_nonce(own_nonce_);
  reply.set_server_public_key(public_text);
  send_oob_auth_proto(reply);
  if (state_ == st_failed) return;
  state_ = st_server_wait_client_hash;
}

void krel_rpc_channel_authenticated::try_finish_3way_handshake(const krel_rpc_channel_auth& message) {
  // general_auth_failure runs before the verdict is sent. The verdict still goes out because
  // send_oob_auth_proto writes to base_ regardless of state.
  if (key_rejected_) {
    general_auth_failure("Bad Client Public Key");
    send_simple(auth_verdict, 2);
    return;
  }
  // peer_key_ is null only when the key was rejected, which returned above. The client's hash must
  // pass vss against the server's own nonce.
  if (peer_key_ && peer_key_->vss(own_nonce_.c_str(), message.client_hash().c_str())) {
    // The state changes before verdict 1 is queued and before the callback, so the callback
    // already sees is_authenticated.
    state_ = st_authenticated;
    send_simple(auth_verdict, 1);
    if (callback_) callback_(this, callback_data_, nullptr);
    return;
  }
  auth_notice(krel_notice_perr, "Error in krel_rpc_channel_authenticated::try_finish_3way_handshake(), bad hash compare.");
  general_auth_failure("Invalid Client Credentials");
  send_simple(auth_verdict, 2);
}

void krel_rpc_channel_authenticated::general_auth_failure(const char* reason) {
  // The nonce and peer key are dropped on every failure, so peer_name returns null afterwards.
  own_nonce_.clear();
  peer_key_.reset();
  state_ = st_failed;
  const char* base_text = base_.failure_text();
  // Only the first failure is kept and reported, and later ones only raise a notice. The callback
  // is therefore told of a failure at most once.
  if (has_failure_) {
    krel_rpc_notify_text(krel_notice_sanity, krel_subsystem_rpc_auth,
                         std::string("krel_rpc_channel_authenticated::general_auth_failure(), already got failure "
                                     "reason '") +
                             failure_ + "', new fail string '" + (reason ? reason : base_text ? base_text : "(null)") +
                             "'.");
    return;
  }
  // Example: reason 'Protocol Error' with base text 'X' gives 'Protocol Error - X', and a null
  // reason uses the base text alone.
  if (reason && base_text) {
    failure_ = std::string(reason) + " - " + base_text;
  } else if (reason) {
    failure_ = reason;
  } else if (base_text) {
    failure_ = base_text;
  } else {
    auth_notice(krel_notice_sanity, "krel_rpc_channel_authenticated double null failure string?");
    failure_ = "internal failure - double null(?)";
  }
  has_failure_ = true;
  if (callback_) callback_(this, callback_data_, failure_.c_str());
}
