// The key sets of the client's RPC connections: the files named in the settings, else the
// build's defaults; a named file that cannot be read never falls back to the defaults.
#include <gtest/gtest.h>

#include <string>

#include "client/connection/client_keys.h"
#include "krel_rpc/dev_keys.h"

namespace {

// Each call builds a fresh set from the build's development key constants, so every case below
// starts from the same defaults.
client_key_defaults build_defaults() {
  client_key_defaults defaults;
  defaults.root_public_key_text = krel_dev_root_public_key_text;
  defaults.sealed_client_key = krel_dev_client_key_blob;
  defaults.sealed_client_key_length = krel_dev_client_key_blob_length;
  defaults.sealed_client_key_passphrase = krel_dev_client_key_passphrase;
  return defaults;
}

const std::string key_dir = BRINDLEMARK_DEV_KEY_DIR;

TEST(ClientKeys, FilesWhenNamedElseTheBuildsDefaults) {
  struct key_case {
    const char* name;
    std::string root, client, passphrase;
    int result;
    bool root_loaded, client_loaded;
  };
  // An empty string names no file, so that key comes from the defaults. The last case passes
  // root.pub as the passphrase file, so the sealed key cannot be opened. A failing root file gives
  // result 0, yet the client key still loads from the defaults.
  const key_case cases[] = {
      {"defaults", "", "", "", 1, true, true},
      {"files", key_dir + "/root.pub", key_dir + "/client.sealed", key_dir + "/client.passphrase", 1, true, true},
      {"missing root file", key_dir + "/no-such.pub", "", "", 0, false, true},
      {"client key without passphrase", "", key_dir + "/client.sealed", "", 0, true, false},
      {"wrong passphrase file", "", key_dir + "/client.sealed", key_dir + "/root.pub", 0, true, false},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    client_key_files files;
    // The pointers come from the strings in c, which outlive the load_client_keys call that reads
    // them.
    files.root_public_key = c.root.c_str();
    files.sealed_client_key = c.client.c_str();
    files.passphrase = c.passphrase.c_str();
    krk root, client;
    EXPECT_EQ(load_client_keys(files, build_defaults(), root, client), c.result);
    EXPECT_EQ(root.has_public_key(), c.root_loaded);
    EXPECT_FALSE(root.has_private_key());
    EXPECT_EQ(client.has_private_key(), c.client_loaded);
    // krk::vpks over client and root must give 1 whenever both keys loaded, whether they came from
    // files or from the defaults.
    if (c.root_loaded && c.client_loaded) {
      EXPECT_EQ(krk::vpks(client, root), 1);
    }
  }
}

}  // namespace
