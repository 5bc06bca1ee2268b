// The build's development key set, made by the key tool in the build tree at build time and
// compiled into krel_dev_keys. These are only defaults: the command line and the system
// configuration can name another root key and client key set.
#pragma once

// The root public key text that peer keys must be endorsed by.
extern const char krel_dev_root_public_key_text[];
// The client's private key text, sealed (open with krk::importv2 and the passphrase).
extern const unsigned char krel_dev_client_key_blob[];
extern const int krel_dev_client_key_blob_length;
extern const char krel_dev_client_key_passphrase[];
