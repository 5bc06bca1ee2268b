// brindlemark-keytool: makes and inspects the RSA key sets of the RPC channel.
//
//   make-root  --out PRIVATE [--public FILE] [--name NAME] [--id ID] [--bits N]
//   make-key   --root ROOT_PRIVATE --out PRIVATE [--public FILE] [--name NAME] [--id ID] [--bits N]
//   export-public --in KEY --out FILE
//   seal       --in FILE --out BLOB --passphrase-file FILE [--new-passphrase]
//   show       --in KEY [--passphrase-file FILE]      (KEY may be a sealed blob with a passphrase)
//   verify     --in KEY --root ROOT_PUBLIC [--passphrase-file FILE]
//   dev-set    --dir DIR [--bits N]                   (root, server and client sets; idempotent)
//   embed      --root-public FILE --client-blob FILE --passphrase-file FILE --out FILE.cpp
//
// Private key texts and passphrases are written with mode 0600. Exit status 0 on success.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "krel_rpc/krk.h"
#include "tools/keytool_commands.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: brindlemark-keytool COMMAND [options]\n"
               "commands: make-root, make-key, export-public, seal, show, verify, dev-set, embed\n"
               "see the head of tools/keytool_main.cpp for the options of each\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  keytool_options options;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      std::fprintf(stderr, "brindlemark-keytool: unexpected argument '%s'\n", argv[i]);
      return usage();
    }
    std::string name = arg.substr(2);
    if (name == "new-passphrase") {
      options[name] = "1";
    } else if (i + 1 < argc) {
      options[name] = argv[++i];
    } else {
      std::fprintf(stderr, "brindlemark-keytool: option --%s needs a value\n", name.c_str());
      return 2;
    }
  }
  return keytool_run(command, options);
}
