/*
 * Makes, stores and reloads the one key set that the RPC tests share. test_keys() builds it lazily
 * on first use: it loads the cache folder compiled in as RPC_TEST_KEY_CACHE, and if that fails it
 * generates a set in memory for this process. Saving and loading both walk the key_files table,
 * which pairs each file name with a pointer to a member of rpc_test_keys. Each key is stored as
 * its private key text. root_public is never stored; it is derived from root's public text after
 * every make or load. A folder counts as a cache only once its "complete" marker exists, and save
 * writes that marker last.
 */
#include "tests/rpc/test_keys.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef RPC_TEST_KEY_CACHE
// With no cache folder compiled in, load_test_keys returns 0 at once, so each process generates
// its own set.
#define RPC_TEST_KEY_CACHE ""
#endif

namespace {

constexpr int test_key_bits = 3072;
// Written last: a folder without it is not a cache.
constexpr const char* complete_marker = "complete";

struct key_file {
  const char* name;
  // Pointer to a member, so one loop can read or write every key through keys.*f.key.
  krk rpc_test_keys::*key;
};
constexpr key_file key_files[] = {
    {"root.key", &rpc_test_keys::root},
    {"rogue_root.key", &rpc_test_keys::rogue_root},
    {"server.key", &rpc_test_keys::server},
    {"client.key", &rpc_test_keys::client},
    {"rogue_server.key", &rpc_test_keys::rogue_server},
    {"forged_server.key", &rpc_test_keys::forged_server},
};

bool read_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  // An empty file fails just as a missing one does, so a half-written key never reaches ivkt.
  return !out.empty();
}

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) return false;
  std::error_code ec;
  // Limits each written key file to owner read and write; a failed permission change makes the
  // write count as failed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  return !ec;
}

void set_public_root(rpc_test_keys& keys) {
  std::string public_text;
  keys.root.epkt(public_text);
  // Importing through the public text gives root_public no private key, so it can verify but never
  // sign.
  keys.root_public.ipkt(public_text.c_str());
}

rpc_test_keys* build() {
  // The set is never deleted, so the reference from test_keys() stays valid until the process
  // ends.
  auto* keys = new rpc_test_keys;
  if (load_test_keys(RPC_TEST_KEY_CACHE, *keys)) return keys;
  std::fprintf(stderr, "test keys: no cache in '%s', making a set for this process\n", RPC_TEST_KEY_CACHE);
  make_test_keys(*keys);
  return keys;
}

}  // namespace

void make_test_keys(rpc_test_keys& keys) {
  keys.root.generate(test_key_bits, "test-root", "rootid01");
  keys.rogue_root.generate(test_key_bits, "rogue-root", "rogueid1");
  keys.server.generate(test_key_bits, "test-server", "serverid");
  keys.server.endorse_with(keys.root);
  keys.client.generate(test_key_bits, "test-client", "clientid");
  keys.client.endorse_with(keys.root);
  keys.rogue_server.generate(test_key_bits, "rogue-server", "rogsrvid");
  keys.rogue_server.endorse_with(keys.rogue_root);
  // forged_server gets no endorse_with call; its only endorsement is the one built below.
  keys.forged_server.generate(test_key_bits, "forged-server", "forgedid");
  // A signature by the rogue key under the real root's key id.
  std::string text, signature;
  keys.forged_server.endorsed_text(text);
  keys.rogue_root.ss(text.c_str(), signature);
  keys.forged_server.add_endorsement("rootid01 0 " + signature);
  set_public_root(keys);
}

int load_test_keys(const char* dir, rpc_test_keys& keys) {
  // A null or empty folder name means there is no cache.
  if (!dir || !*dir) return 0;
  std::filesystem::path folder(dir);
  std::string text;
  if (!read_file(folder / complete_marker, text)) return 0;
  for (const key_file& f : key_files) {
    if (!read_file(folder / f.name, text) || !(keys.*f.key).ivkt(text.c_str())) return 0;
  }
  set_public_root(keys);
  return 1;
}

int save_test_keys(const rpc_test_keys& keys, const char* dir) {
  namespace fs = std::filesystem;
  fs::path folder(dir);
  fs::path fresh = folder;
  // Suffixing the process id keeps two concurrent writers out of each other's temporary folders.
  fresh += ".new" + std::to_string(getpid());
  std::error_code ec;
  fs::remove_all(fresh, ec);
  // The leftover folder was removed just above, so create_directories should report that it made a
  // new one.
  if (!fs::create_directories(fresh, ec)) return 0;
  std::string text;
  for (const key_file& f : key_files) {
    (keys.*f.key).evkt(text);
    if (!write_file(fresh / f.name, text)) return 0;
  }
  if (!write_file(fresh / complete_marker, "complete\n")) return 0;
  // An older cache is moved aside first: rename does not replace a folder that holds files.
  fs::path old = folder;
  old += ".old" + std::to_string(getpid());
  if (fs::exists(folder)) fs::rename(folder, old, ec);
  fs::rename(fresh, folder, ec);
  if (ec) return 0;
  // Removes the old cache that was moved aside; if no cache existed before, this path is simply
  // absent.
  fs::remove_all(old, ec);
  return 1;
}

const rpc_test_keys& test_keys() {
  // A function-local static is initialised once, even when several threads call this first.
  static rpc_test_keys* keys = build();
  return *keys;
}

void copy_private(const krk& from, krk& to) {
  std::string text;
  from.evkt(text);
  to.ivkt(text.c_str());
}
