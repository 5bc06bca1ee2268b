// Frame layer + protobuf round trip per payload size, zlib's CRC-32 alone on the same buffers as
// the reference, and one full client/server authentication in memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"
#include "krel_rpc/channel_authenticated.h"
#include "krel_rpc/proto_framer.h"

namespace {

// One pass is serialize, frame, read the wire bytes, store them in a second framer, take the block
// back and parse it; wire has 1024 bytes of room beyond the payload for framing.
void BM_FrameRoundTrip(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  krel_client_rpc::text_block out_message;
  out_message.set_text(std::string(size, 'x'));
  krel_client_rpc::text_block in_message;
  krel_proto_framer sender, receiver;
  std::vector<uint8_t> payload, wire(size + 1024);
  krel_frameinfo info;
  info.set_proto_name(out_message.GetTypeName());
  info.set_rpc_service_name("text_block");
  info.set_message_type(1);
  krel_rpc_frame frame;
  for (auto _ : state) {
    // Sized to ByteSizeLong each pass, since SerializeToArray needs at least that much room.
    payload.resize(out_message.ByteSizeLong());
    out_message.SerializeToArray(payload.data(), static_cast<int>(payload.size()));
    sender.tx_send_block(info, payload.data(), static_cast<int>(payload.size()));
    int n = sender.tx_read_bytes(wire.data(), static_cast<int>(wire.size()));
    receiver.rx_store_framed_bytes(wire.data(), n);
    // A missing block or failed parse ends the run with an error instead of timing a broken path.
    if (!receiver.rx_take_block(frame) || !in_message.ParseFromArray(frame.payload.get(), frame.length)) {
      state.SkipWithError("round trip failed");
      break;
    }
    benchmark::DoNotOptimize(in_message.text().data());
    // Cleared so the next pass takes a block into an empty frame.
    frame.clear();
  }
  // Bytes count only the text size, not protobuf or frame overhead.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FrameRoundTrip)->Arg(64)->Arg(4096)->Arg(65536);

void BM_ZlibCrc32Reference(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> buffer(size, 'x');
  for (auto _ : state) {
    // crc32(0L, Z_NULL, 0) yields zlib's initial CRC, so each pass is one full CRC of the buffer.
    uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), buffer.data(), static_cast<uInt>(size));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ZlibCrc32Reference)->Arg(64)->Arg(4096)->Arg(65536);

// Client and server keys are each endorsed by root after root is generated.
struct bench_keys {
  bench_keys() {
    root.generate(3072, "bench-root", "benchrt1");
    client.generate(3072, "bench-client", "benchcl1");
    client.endorse_with(root);
    server.generate(3072, "bench-server", "benchsv1");
    server.endorse_with(root);
  }
  krk root, client, server;
};

// Moves everything pending in from's output into to, in 15996-byte reads, until tx_get_bytes
// returns 0 or less.
void move_bytes(krel_rpc_channel_authenticated& from, krel_rpc_channel_authenticated& to) {
  char buffer[15996];
  int n;
  while ((n = from.tx_get_bytes(buffer, sizeof buffer)) > 0) to.rx_store_bytes(buffer, n);
}

void BM_Authentication(benchmark::State& state) {
  // Built once and never freed, so key generation stays outside every timed pass.
  static bench_keys* keys = new bench_keys;
  for (auto _ : state) {
    krel_rpc_channel_authenticated client(&keys->client, &keys->root, 1);
    krel_rpc_channel_authenticated server(&keys->server, &keys->root, 2);
    // Up to six exchanges each way, stopping once the client is authenticated; both sides are then
    // checked.
    for (int i = 0; i < 6 && !client.is_authenticated(); ++i) {
      move_bytes(client, server);
      move_bytes(server, client);
    }
    if (!client.is_authenticated() || !server.is_authenticated()) {
      state.SkipWithError("authentication failed");
      break;
    }
  }
}
BENCHMARK(BM_Authentication)->Unit(benchmark::kMillisecond);

}  // namespace
