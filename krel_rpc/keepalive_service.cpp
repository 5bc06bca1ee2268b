/*
 * Implements both halves of "rpc/ping". The service answers each peer ping with the round-trip
 * time this side measured. The ping transaction carries our own latency, and its completion passes
 * the result and the peer's reported latency to update_my_latency, which keeps the figures and
 * reports them to the callback.
 */
#include "krel_rpc/keepalive_service.h"

#include "core/log.h"
#include "krel_rpc/channel_interface.h"
#include "krel_rpc/rpc_notify.h"

rpc_channel_keepalive_service::rpc_channel_keepalive_service(krel_rpc_channel_interface* iface)
    : krel_rpc_channel_transaction_handler(krel_rpc_channel_interface::keepalive_service), iface_(iface) {}

// The request's contents and the error outputs are left alone, so every ping gets a success
// answer.
void rpc_channel_keepalive_service::serve(krel_rpc_channel_interface*, const krel_frameinfo&,
                                          const krel_server_rpc::keepalive_info&,
                                          krel_server_rpc::keepalive_info& response, int&, krel_string_buffer&) {
  // Each side reports to the other the ping time it measured itself.
  response.set_latency_ms(iface_->own_latency());
}

namespace {

void ping_completed(krel_rpc_keepalive_transaction* transaction, krel_rpc_channel_interface* iface) {
  iface->update_my_latency(transaction->result_code(), transaction->result_text(),
                           transaction->response.latency_ms());
}

}  // namespace

// The send time is taken before the transaction is queued; update_my_latency measures the round
// trip from it.
void krel_rpc_channel_interface::send_keepalive_ping() {
  ping_sent_ms_ = clock_();
  auto* ping = new krel_rpc_keepalive_transaction(keepalive_service, this, ping_completed);
  ping->request.set_latency_ms(own_latency_);
  tx_own_and_send_transaction(ping);
}

// On failure, the stored figures stay unchanged and the callback receives them with failed set to
// 1. On success, the first sample seeds each average, and later samples blend as (new + 3 *
// average) / 4; for example, an average of 100 and a sample of 200 give 125. A round trip outside
// 1 to 1000000 ms is rejected for our own figures, but the peer figures are still updated.
void krel_rpc_channel_interface::update_my_latency(int result_code, const std::string& result_text,
                                                   int peer_reported_latency) {
  if (result_code != 0) {
    krel_rpc_notify_text(krel_notice_info, krel_subsystem_rpc_socket,
                         "rpc interface keepalive failed, code " + std::to_string(result_code) + " '" + result_text +
                             "'.");
    if (keepalive_callback_)
      keepalive_callback_(keepalive_user_data_, 1, own_latency_, own_average_, peer_latency_, peer_average_);
    return;
  }
  int p = peer_reported_latency;
  if (peer_latency_ == 0 && peer_average_ == 0) peer_average_ = p;
  peer_latency_ = p;
  peer_average_ = static_cast<int>((int64_t{p} + 3 * int64_t{peer_average_}) / 4);
  int64_t d = clock_() - ping_sent_ms_;
  if (d < 1 || d > 1000000) {
    krel_rpc_notify(krel_notice_pwarn, krel_subsystem_rpc_socket,
                    "krel_rpc_channel_interface::update_my_latency() - bogus rpc keepalive latency of %d ms",
                    static_cast<int>(d));
  } else {
    if (own_latency_ == 0 && own_average_ == 0) own_average_ = static_cast<int>(d);
    own_latency_ = static_cast<int>(d);
    own_average_ = (own_latency_ + 3 * own_average_) / 4;
  }
  if (keepalive_callback_)
    keepalive_callback_(keepalive_user_data_, 0, own_latency_, own_average_, peer_latency_, peer_average_);
}
