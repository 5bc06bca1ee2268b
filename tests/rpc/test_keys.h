// Key sets for the RPC tests, generated on first use and cached in the build tree so that the
// many small test processes share one generation.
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

const rpc_test_keys& test_keys();

// A fresh copy of a key set (through its private key text).
void copy_private(const krk& from, krk& to);
