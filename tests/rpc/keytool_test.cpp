// The key tool's output is what the channel accepts, in both roles; and the keys the build
// embeds authenticate against the build's server key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "krel_rpc/dev_keys.h"
#include "krel_rpc/key_files.h"
#include "tests/rpc/rpc_pair.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file and drops trailing CR and LF characters, so a key file that ends in a
// newline can go straight to ivkt or ipkt.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Runs the tool through the shell with all output thrown away. Returns its exit status, or -1 when
// it did not exit normally, for example when killed by a signal.
int keytool(const std::string& args) {
  std::string command = std::string(RPC_KEYTOOL_PATH) + " " + args + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder under /tmp for one test, with a unique name; it is removed with everything in it
// when the object goes out of scope.
struct temp_dir {
  temp_dir() {
    char pattern[] = "/tmp/rpc_keytool_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~temp_dir() { fs::remove_all(path); }
  fs::path path;
};

TEST(Keytool, DevelopmentSetAuthenticatesInBothRoles) {
  temp_dir dir;
  const std::string d = dir.path.string();
  // dev-set writes the whole development set into one folder: root public key, server key, sealed
  // client key and its passphrase.
  ASSERT_EQ(0, keytool("dev-set --dir " + d + " --bits 3072"));
  // Masking with perms::all drops the bits that are not permissions, so this requires exactly
  // owner read and write on the secret files.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(dir.path / "client.key").permissions() & fs::perms::all);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(dir.path / "client.passphrase").permissions() & fs::perms::all);

  krk root, server, client;
  ASSERT_EQ(1, krk_import_public_file(root, (d + "/root.pub").c_str()));
  ASSERT_EQ(1, krk_import_private_file(server, (d + "/server.key").c_str()));
  {
    std::ofstream wrong(dir.path / "wrong.passphrase");
    wrong << "not the passphrase\n";
  }
  // A wrong passphrase, a sealed blob read as key text and a missing file each return 0. All three
  // must leave client empty, so the good import below starts from an empty krk.
  EXPECT_EQ(0, krk_import_sealed_file(client, (d + "/client.sealed").c_str(), (d + "/wrong.passphrase").c_str()));
  EXPECT_EQ(0, krk_import_private_file(client, (d + "/client.sealed").c_str())) << "a sealed blob is not a key text";
  EXPECT_EQ(0, krk_import_public_file(client, (d + "/missing.pub").c_str()));
  EXPECT_TRUE(client.empty());
  ASSERT_EQ(1, krk_import_sealed_file(client, (d + "/client.sealed").c_str(), (d + "/client.passphrase").c_str()));

  // Both ends trust root. run moves bytes between them until a round moves nothing, or for at most
  // 100 rounds.
  rpc_pair pair(&client, &server, &root);
  pair.run();
  EXPECT_TRUE(pair.client.is_authenticated());
  EXPECT_TRUE(pair.server.is_authenticated());
  // Each end reports the name from the other end's key, here the names that dev-set gives the
  // server and client keys.
  EXPECT_STREQ("brindlemark-dev-server", pair.client.peer_name());
  EXPECT_STREQ("brindlemark-dev-client", pair.server.peer_name());

  // A server key from a different root is refused by a client that trusts this root.
  temp_dir other;
  const std::string o = other.path.string();
  ASSERT_EQ(0, keytool("make-root --out " + o + "/root.key --public " + o + "/root.pub"));
  ASSERT_EQ(0, keytool("make-key --root " + o + "/root.key --out " + o + "/server.key --name other"));
  krk other_server;
  // ivkt imports the private key text, so other_server can sign its half of the handshake; only
  // its endorsement does not fit root.
  ASSERT_EQ(1, other_server.ivkt(read_text(other.path / "server.key").c_str()));
  rpc_pair mixed(&client, &other_server, &root);
  mixed.run();
  // The client checks the server key's endorsement against root, which did not sign it.
  EXPECT_STREQ("Bad Server Public Key", mixed.client.failure_text());
}

TEST(Keytool, InspectionCommands) {
  temp_dir dir;
  const std::string d = dir.path.string();
  // --id sets the root's key id, which must later start k's endorsement.
  ASSERT_EQ(0, keytool("make-root --out " + d + "/root.key --public " + d + "/root.pub --id r00t"));
  ASSERT_EQ(0, keytool("make-root --out " + d + "/rogue.key --public " + d + "/rogue.pub"));
  ASSERT_EQ(0, keytool("make-key --root " + d + "/root.key --out " + d + "/k.key --name player --bits 3072"));
  ASSERT_EQ(0, keytool("export-public --in " + d + "/k.key --out " + d + "/k.pub"));
  EXPECT_EQ(0, keytool("verify --in " + d + "/k.pub --root " + d + "/root.pub"));
  // Exit status 1 when the endorsement does not check against the given root.
  EXPECT_EQ(1, keytool("verify --in " + d + "/k.pub --root " + d + "/rogue.pub"));
  EXPECT_EQ(0, keytool("show --in " + d + "/k.pub"));
  ASSERT_EQ(0, keytool("seal --in " + d + "/k.key --out " + d + "/k.sealed --passphrase-file " + d +
                       "/pass --new-passphrase"));
  EXPECT_EQ(0, keytool("show --in " + d + "/k.sealed --passphrase-file " + d + "/pass"));
  // A sealed file cannot be shown without its passphrase file.
  EXPECT_EQ(1, keytool("show --in " + d + "/k.sealed"));
  // A 1024-bit root is refused with status 1; status 2 is kept for an unknown command.
  EXPECT_EQ(1, keytool("make-root --out " + d + "/weak.key --bits 1024"));
  EXPECT_EQ(2, keytool("no-such-command"));

  krk k;
  ASSERT_EQ(1, k.ipkt(read_text(dir.path / "k.pub").c_str()));
  EXPECT_EQ("player", k.name());
  ASSERT_EQ(1u, k.endorsements().size());
  // find returning 0 means the endorsement begins with the root id, a space, version 0 and a
  // space.
  EXPECT_EQ(0u, k.endorsements()[0].find("r00t 0 "));
}

TEST(Keytool, BuildEmbedsDevelopmentDefaultsThatMatchTheBuildServerKey) {
  krk root, client, server;
  // Everything used here comes from the build: the root public text, the client blob with its
  // passphrase, and the folder holding the server key.
  ASSERT_EQ(1, root.ipkt(krel_dev_root_public_key_text));
  ASSERT_EQ(1, client.importv2(krel_dev_client_key_blob, krel_dev_client_key_blob_length,
                               krel_dev_client_key_passphrase));
  ASSERT_EQ(1, krk_import_private_file(server, BRINDLEMARK_DEV_KEY_DIR "/server.key"));
  rpc_pair pair(&client, &server, &root);
  pair.run();
  EXPECT_TRUE(pair.client.is_authenticated());
  EXPECT_TRUE(pair.server.is_authenticated());
}

}  // namespace
