// The key sets of the client's RPC connections, made once per process on the first connect: the
// root public key that must endorse the server's key, and the client's own sealed key pair. Each
// comes from the files named in the system configuration or on the command line when given,
// else from the build's defaults.
#pragma once

#include "krel_rpc/krk.h"

struct client_key_defaults {
  const char* root_public_key_text = nullptr;
  const unsigned char* sealed_client_key = nullptr;
  int sealed_client_key_length = 0;
  const char* sealed_client_key_passphrase = nullptr;
};

struct client_key_files {
  const char* root_public_key = nullptr;  // null or "" for the default
  const char* sealed_client_key = nullptr;
  const char* passphrase = nullptr;
};

// Fills root and client; 1 when both loaded. A key that fails is left empty (and logged), so the
// authentication fails rather than trusting anything else.
int load_client_keys(const client_key_files& files, const client_key_defaults& defaults, krk& root, krk& client);
