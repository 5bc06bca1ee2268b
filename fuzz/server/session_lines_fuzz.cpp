// Arbitrary bytes from a logged-in player, fed in pieces with ticks between them. The session
// must never crash, and its game text must never carry a telnet byte or a stray control byte.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/log.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace {

struct checking_output : world::game_output {
  void text(std::string_view t) override {
    // Byte 255 and control bytes other than line feed, carriage return and escape end the run;
    // escape stays allowed.
    for (unsigned char c : t)
      if (c == 255 || (c < 32 && c != '\n' && c != '\r' && c != 27)) __builtin_trap();
  }
  void echo(bool) override {}
  void kv(std::string_view key, std::string_view, int) override {
    if (key.empty()) __builtin_trap();
  }
  void vitals(int, int, int, int, int, int) override {}
  void enemy(std::string_view, int) override {}
  // Minutes must lie in 0..1439, the minutes of one day.
  void sky(int, int, int, int minutes, std::string_view) override {
    if (minutes < 0 || minutes > 1439) __builtin_trap();
  }
  void channel(std::string_view, std::string_view) override {}
  void sound(std::string_view name) override {
    if (name.empty()) __builtin_trap();
  }
  void popup_create(std::string_view, std::string_view, int, int, std::string_view, std::string_view) override {}
  void terrain_metadata(const std::vector<world::terrain_colours>&) override {}
  void icons(int, int, int, int, int) override {}
  void close_connection() override {}
};

world::game_engine& engine() {
  // Built once per process and never freed, so every input shares one running engine and the
  // account created below.
  static world::game_engine* e = [] {
    debug_level = 0;
    char pattern[] = "/tmp/brindlemark-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    auto* created = new world::game_engine();
    world::engine_config config;
    config.world_path = BRINDLEMARK_WORLD_FILE;
    config.data_dir = dir;
    config.hash_iterations = 1;
    config.random_seed = 7;
    config.durable_saves = false;
    std::string error;
    if (!created->start(config, error)) std::abort();
    checking_output out;
    auto s = created->open_session(out, world::output_style::rpc);
    // Feeds the lines that create the account Fuzzer with password fuzzpass, which each input
    // later logs into.
    s->receive("Fuzzer\ny\nfuzzpass\nfuzzpass\nquit\n");
    return created;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world::game_engine& e = engine();
  checking_output out;
  // The first byte's low bit picks text or rpc output, and the loop below starts after that byte.
  auto style = size > 0 && (data[0] & 1) ? world::output_style::text : world::output_style::rpc;
  auto s = e.open_session(out, style);
  s->receive("Fuzzer\nfuzzpass\n");
  if (!s->playing()) __builtin_trap();
  size_t pos = size > 0 ? 1 : 0;
  while (pos < size) {
    // Each chunk's first byte sets its length from 1 to 64 bytes; a byte of 70 gives 70 % 64 + 1 =
    // 7 bytes, cut short at the end of the input.
    size_t chunk = std::min<size_t>(size - pos, data[pos] % 64 + 1);
    s->receive(std::string_view(reinterpret_cast<const char*>(data + pos), chunk));
    pos += chunk;
    // A tick after every chunk lets the engine's timed work run between partial lines.
    e.tick();
  }
  return 0;
}
