#include "tests/rpc/test_keys.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#ifndef RPC_TEST_KEY_CACHE
#define RPC_TEST_KEY_CACHE ""
#endif

namespace {

constexpr int test_key_bits = 3072;

bool read_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return !out.empty();
}

void write_file_atomically(const std::filesystem::path& path, const std::string& text) {
  auto temp = path;
  temp += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
  }
  std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::rename(temp, path);
}

// Loads name from the cache, or makes it with make() and stores it.
template <typename Make>
void load_or_make(krk& key, const char* name, Make make) {
  std::filesystem::path dir(RPC_TEST_KEY_CACHE);
  std::string text;
  if (!dir.empty() && read_file(dir / name, text) && key.ivkt(text.c_str())) return;
  krk fresh;
  make(fresh);
  fresh.evkt(text);
  key.ivkt(text.c_str());
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    write_file_atomically(dir / name, text);
  }
}

rpc_test_keys* build() {
  auto* keys = new rpc_test_keys;
  load_or_make(keys->root, "root.key", [](krk& k) { k.generate(test_key_bits, "test-root", "rootid01"); });
  load_or_make(keys->rogue_root, "rogue_root.key",
               [](krk& k) { k.generate(test_key_bits, "rogue-root", "rogueid1"); });
  load_or_make(keys->server, "server.key", [&](krk& k) {
    k.generate(test_key_bits, "test-server", "serverid");
    k.endorse_with(keys->root);
  });
  load_or_make(keys->client, "client.key", [&](krk& k) {
    k.generate(test_key_bits, "test-client", "clientid");
    k.endorse_with(keys->root);
  });
  load_or_make(keys->rogue_server, "rogue_server.key", [&](krk& k) {
    k.generate(test_key_bits, "rogue-server", "rogsrvid");
    k.endorse_with(keys->rogue_root);
  });
  load_or_make(keys->forged_server, "forged_server.key", [&](krk& k) {
    k.generate(test_key_bits, "forged-server", "forgedid");
    // A signature by the rogue key under the real root's key id.
    std::string text, signature;
    k.endorsed_text(text);
    keys->rogue_root.ss(text.c_str(), signature);
    k.add_endorsement("rootid01 0 " + signature);
  });
  std::string public_text;
  keys->root.epkt(public_text);
  keys->root_public.ipkt(public_text.c_str());
  return keys;
}

}  // namespace

const rpc_test_keys& test_keys() {
  static rpc_test_keys* keys = build();
  return *keys;
}

void copy_private(const krk& from, krk& to) {
  std::string text;
  from.evkt(text);
  to.ivkt(text.c_str());
}
