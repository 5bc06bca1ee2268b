// Two channel ends, client and server, joined in memory: bytes move between them the way the
// RPC socket would move them (reads of whatever the peer wrote, writes of up to 15996 bytes).
#pragma once

#include <string>
#include <vector>

#include "krel_rpc/channel_authenticated.h"
#include "krel_rpc/channel_interface.h"
#include "krel_rpc/frame_pump.h"
#include "tests/rpc/test_keys.h"

struct status_record {
  int calls = 0;
  std::string failure;  // "" on success
  bool failed = false;
};

inline void record_status(krel_rpc_channel_authenticated*, void* user, const char* failure) {
  auto* r = static_cast<status_record*>(user);
  ++r->calls;
  r->failed = failure != nullptr;
  r->failure = failure ? failure : "";
}

// Moves all bytes the channel has to send into out.
template <typename Channel>
std::string drain(Channel& channel) {
  std::string out;
  char buffer[15996];
  int n;
  while ((n = channel.tx_get_bytes(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

struct rpc_pair {
  explicit rpc_pair(const krk* client_key = &test_keys().client, const krk* server_key = &test_keys().server,
                    const krk* root = &test_keys().root_public)
      : client(client_key, root, 1), server(server_key, root, 2) {
    client.set_status_callback(record_status, &client_status);
    server.set_status_callback(record_status, &server_status);
  }

  // One exchange round in both directions, then the frame pumps; returns bytes + frames moved.
  int step() {
    int moved = 0;
    std::string c = drain(client);
    if (!c.empty()) moved += server.rx_store_bytes(c.data(), static_cast<int>(c.size()));
    std::string s = drain(server);
    if (!s.empty()) moved += client.rx_store_bytes(s.data(), static_cast<int>(s.size()));
    moved += krel_rpc_pump_frames(client, client_iface);
    moved += krel_rpc_pump_frames(server, server_iface);
    return moved;
  }
  void run() {
    for (int i = 0; i < 100 && step() > 0; ++i) {
    }
  }

  krel_rpc_channel_authenticated client;
  krel_rpc_channel_authenticated server;
  krel_rpc_channel_interface client_iface;
  krel_rpc_channel_interface server_iface;
  status_record client_status;
  status_record server_status;
};
