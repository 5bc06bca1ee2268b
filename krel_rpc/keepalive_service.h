// The "rpc/ping" keepalive: the service that answers a peer's ping with our own latency, and
// the ping this side sends every 27 to 33 seconds.
#pragma once

#include "krel_rpc/proto/krel_rpc_keepalive.pb.h"
#include "krel_rpc/rpc_handlers.h"

class rpc_channel_keepalive_service
    : public krel_rpc_channel_transaction_handler<krel_server_rpc::keepalive_info, krel_server_rpc::keepalive_info> {
 public:
  explicit rpc_channel_keepalive_service(krel_rpc_channel_interface* iface);
  void serve(krel_rpc_channel_interface* iface, const krel_frameinfo& info,
             const krel_server_rpc::keepalive_info& request, krel_server_rpc::keepalive_info& response,
             int& error_code, krel_string_buffer& error_text) override;

 private:
  krel_rpc_channel_interface* iface_;
};

using krel_rpc_keepalive_transaction =
    krel_rpc_channel_transaction_cb_1arg<krel_server_rpc::keepalive_info, krel_server_rpc::keepalive_info,
                                         krel_rpc_channel_interface>;
