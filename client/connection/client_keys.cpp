/*
 * Loads the root public key and the client's sealed key pair into the caller's key objects. Each
 * comes from a named file when one is given, and otherwise from the build's defaults. A failure of
 * one is logged at debug level and makes the result 0, but the other key is still loaded.
 */
#include "client/connection/client_keys.h"

#include "core/log.h"
#include "krel_rpc/key_files.h"

namespace {
// A path counts as given only when it is non-null and non-empty, so "" falls back to the defaults
// just as null does.
bool given(const char* path) { return path && *path; }
}  // namespace

int load_client_keys(const client_key_files& files, const client_key_defaults& defaults, krk& root, krk& client) {
  int ok = 1;
  if (given(files.root_public_key)) {
    if (!krk_import_public_file(root, files.root_public_key)) {
      if (debug_level > 0) log_printf("Error in load_client_keys(), unable to load root key '%s'.\n", files.root_public_key);
      ok = 0;
    }
  } else if (!defaults.root_public_key_text || !root.ipkt(defaults.root_public_key_text)) {
    if (debug_level > 0) log_printf("Error in load_client_keys(), no usable built-in root key.\n");
    ok = 0;
  }
  if (given(files.sealed_client_key)) {
    // A sealed file given without a passphrase fails outright; it does not fall back to the
    // built-in key.
    if (!given(files.passphrase) || !krk_import_sealed_file(client, files.sealed_client_key, files.passphrase)) {
      if (debug_level > 0)
        log_printf("Error in load_client_keys(), unable to open client key '%s'.\n", files.sealed_client_key);
      ok = 0;
    }
  } else if (!defaults.sealed_client_key ||
             !client.importv2(defaults.sealed_client_key, defaults.sealed_client_key_length,
                              defaults.sealed_client_key_passphrase)) {
    if (debug_level > 0) log_printf("Error in load_client_keys(), unable to open the built-in client key.\n");
    ok = 0;
  }
  return ok;
}
