// Body throughput of the HTTP processor (length-framed and chunked) in the downloader's 8 KiB
// reads, and the rate at which a compressed list becomes records.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "client/updater/manifest_fetch.h"
#include "core/log.h"
#include "http/http_processor.h"

namespace {

// Sink that only sums body bytes; each receive callback returns 1, and the request-body callback
// returns -1 so no body is supplied.
class counting_sink : public krel_http_processor_sink {
 public:
  int64_t bytes = 0;
  void callback_connection_done(krel_http_data_processor_oline&) override {}
  int callback_message_received(krel_http_data_processor_oline&) override { return 1; }
  int callback_message_complete(krel_http_data_processor_oline&) override { return 1; }
  int callback_content_data_received(krel_http_data_processor_oline&, const unsigned char*, int length) override {
    bytes += length;
    return 1;
  }
  int callback_content_body_get_tx_data(krel_http_data_processor_oline&, unsigned char*, int) override { return -1; }
};

// Wraps a body of 'x' bytes in either a Content-Length header or 4000-byte chunks with hex size
// lines; for 1 MiB that is 262 chunks of fa0 bytes, one of 240 (576 bytes), then the zero-size
// last chunk.
std::string response(size_t body_bytes, bool chunked) {
  std::string body(body_bytes, 'x');
  if (!chunked) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_bytes) + "\r\nConnection: close\r\n\r\n" + body;
  }
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size_line[32];
  for (size_t i = 0; i < body.size(); i += 4000) {
    size_t n = body.size() - i < 4000 ? body.size() - i : 4000;
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", n);
    out += size_line + body.substr(i, n) + "\r\n";
  }
  return out + "0\r\n\r\n";
}

void BM_ProcessorBody(benchmark::State& state) {
  debug_level = 0;
  std::string bytes = response(1 << 20, state.range(0) != 0);
  for (auto _ : state) {
    // Fresh sink and processor per pass, so no parse state carries over from the previous pass.
    counting_sink sink;
    krel_http_data_processor_oline processor(&sink);
    processor.set_close_requested(true);
    // The request is started and drained first, so the processor expects a response before any is
    // fed.
    processor.start_http_GET("bench.test", "/file.ogg");
    char drain[512];
    while (processor.get_tx_data(drain, sizeof drain) > 0) {
    }
    // Fed in 8192-byte slices, the last one shorter; feeding stops at the first return other than
    // 1.
    for (size_t i = 0; i < bytes.size(); i += 8192) {
      int n = static_cast<int>(bytes.size() - i < 8192 ? bytes.size() - i : 8192);
      if (processor.receive_data(bytes.data() + i, n) != 1) break;
    }
    benchmark::DoNotOptimize(sink.bytes);
  }
  // Counts the whole response, headers and chunk framing included.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProcessorBody)->Arg(0)->Arg(1)->ArgNames({"chunked"});

void BM_ManifestInflate(benchmark::State& state) {
  debug_level = 0;
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text += "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef " + std::to_string(1000 + i) +
            " sounds/group" + std::to_string(i % 40) + "/effect " + std::to_string(i) + ".ogg\n";
  }
  z_stream stream{};
  // windowBits 15 + 16 selects a gzip wrapper; compressing once here keeps it out of the timed
  // loop.
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound leaves room for one Z_FINISH call to complete; the string is then cut to
  // total_out.
  std::string compressed(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(text.data());
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_out = static_cast<uInt>(compressed.size());
  deflate(&stream, Z_FINISH);
  compressed.resize(stream.total_out);
  deflateEnd(&stream);
  for (auto _ : state) {
    // A new inflater each pass, fed in the same 8192-byte slices before finish().
    krel_manifest_inflater inflater{krel_manifest_limits()};
    for (size_t i = 0; i < compressed.size(); i += 8192) {
      int n = static_cast<int>(compressed.size() - i < 8192 ? compressed.size() - i : 8192);
      inflater.feed(reinterpret_cast<const unsigned char*>(compressed.data()) + i, n);
    }
    inflater.finish();
    benchmark::DoNotOptimize(inflater.records().size());
  }
  // Items are the 5000 lines and bytes are the uncompressed text size.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 5000);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ManifestInflate);

}  // namespace
