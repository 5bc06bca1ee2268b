// Key sets for the RPC tests. The build makes them once (make_rpc_test_keys, a build step) into a
// cache folder in the build tree, so the many small test processes share one generation and no two
// of them ever write it at the same time; a test process only reads it.
#pragma once

#include "krel_rpc/krk.h"

struct rpc_test_keys {
  krk root;          // endorses server and client
  krk server;        // endorsed by root
  krk client;        // endorsed by root
  krk rogue_root;    // another signer
  krk rogue_server;  // endorsed by rogue_root only
  krk forged_server; // endorsement names root's key id but is signed by rogue_root
  krk root_public;   // root as a public key only
};

// The cached set, or (with no usable cache) a set made in memory for this process alone.
const rpc_test_keys& test_keys();

// Generates a whole set: the endorsements tie it together, so it is always made as one.
void make_test_keys(rpc_test_keys& keys);
// Writes the set into a fresh folder next to dir and renames it into place, so a reader sees
// either no cache or a complete one. 1 on success.
int save_test_keys(const rpc_test_keys& keys, const char* dir);
// 1 when every key of the set was read from dir.
int load_test_keys(const char* dir, rpc_test_keys& keys);

// A fresh copy of a key set (through its private key text).
void copy_private(const krk& from, krk& to);
