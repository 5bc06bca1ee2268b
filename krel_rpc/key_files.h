// Loading key sets from files: a public key text (the root key), a private key text (a server's
// key set) or a sealed private key text with its passphrase file (a client's key set). Trailing
// line ends and blanks of text files are ignored. Each returns 1, or 0 with the key set empty.
#pragma once

#include "krel_rpc/krk.h"

int krk_import_public_file(krk& key, const char* path);
int krk_import_private_file(krk& key, const char* path);
int krk_import_sealed_file(krk& key, const char* blob_path, const char* passphrase_path);
