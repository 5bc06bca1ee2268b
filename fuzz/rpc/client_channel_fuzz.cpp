// The client end of a channel, after a valid negotiation, fed arbitrary server bytes; frames it
// releases go through a channel interface as the RPC socket would move them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "krel_rpc/channel_authenticated.h"
#include "krel_rpc/channel_interface.h"
#include "krel_rpc/frame_pump.h"

namespace {

struct keys {
  keys() {
    root.generate(3072, "fuzz-root", "fuzzroot");
    client.generate(3072, "fuzz-client", "fuzzclnt");
    client.endorse_with(root);
    server.generate(3072, "fuzz-server", "fuzzsrvr");
    server.endorse_with(root);
  }
  krk root;
  krk client;
  krk server;
};

void move_bytes(krel_rpc_channel_authenticated& from, krel_rpc_channel_authenticated& to) {
  char buffer[15996];
  int n;
  while ((n = from.tx_get_bytes(buffer, sizeof buffer)) > 0) to.rx_store_bytes(buffer, n);
}

const keys& fuzz_keys() {
  static keys* k = new keys;
  return *k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const keys& k = fuzz_keys();
  krel_rpc_channel_authenticated client(&k.client, &k.root, 1);
  krel_rpc_channel_interface iface;
  char out[15996];
  // A first byte of 1: a real server authenticates the client first, so the bytes that follow
  // reach the interface; otherwise they meet the authentication exchange. (A real exchange costs
  // tens of milliseconds, so it is kept to the inputs that ask for it.)
  if (size > 0 && data[0] == 1) {
    krel_rpc_channel_authenticated server(&k.server, &k.root, 2);
    for (int i = 0; i < 6; ++i) {
      move_bytes(client, server);
      move_bytes(server, client);
    }
    if (!client.is_authenticated()) __builtin_trap();
  } else {
    while (client.tx_get_bytes(out, sizeof out) > 0) {
    }
    static const char ack[] = "ACK krel_proto_rpc_1.0\n";
    client.rx_store_bytes(ack, sizeof ack - 1);
  }
  // Feed in reads whose sizes come from the input, as a socket would deliver them.
  size_t at = 0;
  while (at < size) {
    size_t n = 1 + data[at] % 97;
    if (n > size - at) n = size - at;
    client.rx_store_bytes(data + at, static_cast<int>(n));
    krel_rpc_pump_frames(client, iface);
    while (client.tx_get_bytes(out, sizeof out) > 0) {
    }
    at += n;
  }
  iface.tick();
  (void)client.failure_text();
  iface.shutdown();
  return 0;
}
