/*
 * Runs each key-tool command against an option map. keytool_run dispatches by name, and each
 * command checks its required options, loads or generates krk keys, writes its results through the
 * keytool_files helpers and returns an exit status. Passphrases, private key texts and payloads
 * are wiped with OPENSSL_cleanse once they have been used. dev_set builds a whole key set by
 * calling make_key, seal and verify with option maps of its own.
 */
#include "tools/keytool_commands.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/sealed_blob.h"
#include "krel_rpc/krk.h"
#include "tools/keytool_files.h"

namespace {

constexpr int default_bits = 3072;

// Returns a pointer into the map, so a null result means the option was absent, which is distinct
// from an option given with an empty value.
const std::string* option(const keytool_options& options, const char* name) {
  auto it = options.find(name);
  return it == options.end() ? nullptr : &it->second;
}

// The detail is always passed to the format, so each format needs exactly one %s; messages without
// a detail open with "%s" and pass an empty string. Returns 1, so callers can return its result
// directly.
int fail(const char* format, const std::string& detail = std::string()) {
  std::fprintf(stderr, "brindlemark-keytool: ");
  std::fprintf(stderr, format, detail.c_str());
  std::fprintf(stderr, "\n");
  return 1;
}

int bits_from(const keytool_options& options) {
  const std::string* bits = option(options, "bits");
  // A non-numeric value such as "big" gives 0 from atoi, which bits_allowed then rejects like any
  // other size.
  return bits ? std::atoi(bits->c_str()) : default_bits;
}

bool bits_allowed(int bits) { return bits == 3072 || bits == 4096; }

// Loads a key file: a private key text, a public key text, or (with a passphrase file) a sealed
// blob of either.
bool load_key(const std::string& path, const keytool_options& options, krk& key) {
  std::string data;
  if (!keytool_read_file(path, data)) return false;
  // With a passphrase file, the raw bytes are taken as a sealed blob and are not trimmed, since a
  // blob may end in any byte. importv2 is tried before import2, and the passphrase is wiped
  // whether or not either succeeds.
  if (const std::string* passphrase_file = option(options, "passphrase-file")) {
    std::string passphrase;
    if (!keytool_read_text(*passphrase_file, passphrase)) return false;
    bool ok = key.importv2(data.data(), static_cast<int>(data.size()), passphrase.c_str()) ||
              key.import2(data.data(), static_cast<int>(data.size()), passphrase.c_str());
    OPENSSL_cleanse(passphrase.data(), passphrase.size());
    return ok;
  }
  while (!data.empty() && (data.back() == '\n' || data.back() == '\r')) data.pop_back();
  // keytool_read_file does not trim, so trailing line ends are stripped before ivkt is tried, then
  // ipkt.
  bool ok = key.ivkt(data.c_str()) || key.ipkt(data.c_str());
  OPENSSL_cleanse(data.data(), data.size());
  return ok;
}

bool write_key(const krk& key, const std::string& private_path, const std::string* public_path) {
  std::string text;
  if (!key.evkt(text)) return false;
  bool ok = keytool_write_file(private_path, text, true);
  OPENSSL_cleanse(text.data(), text.size());
  // The same string is reused for the epkt text. It is written with mode 0644, and only when a
  // public path was given and the private write succeeded.
  if (ok && public_path) ok = key.epkt(text) && keytool_write_file(*public_path, text, false);
  return ok;
}

// Every check runs before any generation. The root is loaded with empty options, so it is never
// read as a sealed blob, and a root file without a private key is refused as signer.
int make_key(const keytool_options& options, bool is_root) {
  const std::string* out = option(options, "out");
  if (!out) return fail("%s--out is required", "");
  int bits = bits_from(options);
  if (!bits_allowed(bits)) return fail("%skeys are 3072 or 4096 bits", "");
  krk signer;
  if (!is_root) {
    const std::string* root = option(options, "root");
    if (!root) return fail("%s--root is required", "");
    if (!load_key(*root, keytool_options(), signer) || !signer.has_private_key())
      return fail("cannot load the root private key from '%s'", *root);
  }
  const std::string* name = option(options, "name");
  const std::string* id = option(options, "id");
  std::string key_id = id ? *id : keytool_make_key_id();
  std::string key_name = name ? *name : (is_root ? "brindlemark-root" : "brindlemark-key");
  // An absent id becomes a random eight-character hex id. An id such as "ab cd", or any name
  // containing ':', is refused before a key is generated.
  if (key_name.find(':') != std::string::npos || key_id.find_first_of(": \t\n") != std::string::npos)
    return fail("%sname and id may not contain ':' (nor the id blanks)", "");
  krk key;
  if (!key.generate(bits, key_name.c_str(), key_id.c_str())) return fail("%skey generation failed", "");
  if (!is_root && !key.endorse_with(signer)) return fail("%sendorsement failed", "");
  if (!write_key(key, *out, option(options, "public"))) return fail("cannot write '%s'", *out);
  return 0;
}

int export_public(const keytool_options& options) {
  const std::string* in = option(options, "in");
  const std::string* out = option(options, "out");
  if (!in || !out) return fail("%s--in and --out are required", "");
  krk key;
  // The caller's options are passed through, so --passphrase-file lets a sealed blob serve as the
  // input.
  if (!load_key(*in, options, key)) return fail("cannot load a key from '%s'", *in);
  std::string text;
  if (!key.epkt(text) || !keytool_write_file(*out, text, false)) return fail("cannot write '%s'", *out);
  return 0;
}

int seal(const keytool_options& options) {
  const std::string* in = option(options, "in");
  const std::string* out = option(options, "out");
  const std::string* passphrase_file = option(options, "passphrase-file");
  if (!in || !out || !passphrase_file) return fail("%s--in, --out and --passphrase-file are required", "");
  std::string passphrase;
  // A generated 20-character passphrase is saved in secret mode with a trailing newline, which
  // keytool_read_text drops when the file is read back. Without --new-passphrase, the existing
  // file must hold a non-empty passphrase.
  if (option(options, "new-passphrase")) {
    passphrase = keytool_make_passphrase(20);
    if (passphrase.empty() || !keytool_write_file(*passphrase_file, passphrase + "\n", true))
      return fail("cannot write '%s'", *passphrase_file);
  } else if (!keytool_read_text(*passphrase_file, passphrase) || passphrase.empty()) {
    return fail("cannot read a passphrase from '%s'", *passphrase_file);
  }
  std::string payload;
  if (!keytool_read_text(*in, payload)) return fail("cannot read '%s'", *in);
  // The buffer has room for the payload plus krel_sealed_blob_overhead. seal_blob returns the blob
  // length n, and only the first n bytes are written; n <= 0 is failure. Both secrets are wiped
  // before that check, so a failure clears them too.
  std::vector<uint8_t> blob(payload.size() + krel_sealed_blob_overhead);
  int n = seal_blob(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()),
                    passphrase.c_str(), blob.data(), static_cast<int>(blob.size()));
  OPENSSL_cleanse(payload.data(), payload.size());
  OPENSSL_cleanse(passphrase.data(), passphrase.size());
  if (n <= 0) return fail("%ssealing failed", "");
  if (!keytool_write_file(*out, std::string(reinterpret_cast<char*>(blob.data()), static_cast<size_t>(n)), false))
    return fail("cannot write '%s'", *out);
  return 0;
}

int show(const keytool_options& options) {
  const std::string* in = option(options, "in");
  if (!in) return fail("%s--in is required", "");
  krk key;
  if (!load_key(*in, options, key)) return fail("'%s' holds no importable key", *in);
  std::printf("name: %s\nid: %s\nbits: %d\nprivate: %s\n", key.name().c_str(), key.key_id().c_str(),
              key.modulus_bits(), key.has_private_key() ? "yes" : "no");
  // An endorsement without a space is printed whole, because find returns npos and substr then
  // keeps the entire string.
  for (const auto& e : key.endorsements()) {
    std::string signer = e.substr(0, e.find(' '));
    std::printf("endorsed by: %s\n", signer.c_str());
  }
  std::string text;
  // The result of epkt is not checked; if it fails, text stays empty and an empty value is
  // printed.
  key.epkt(text);
  std::printf("public key text: %s\n", text.c_str());
  return 0;
}

int verify(const keytool_options& options) {
  const std::string* in = option(options, "in");
  const std::string* root = option(options, "root");
  if (!in || !root) return fail("%s--in and --root are required", "");
  krk key, root_key;
  if (!load_key(*in, options, key)) return fail("'%s' holds no importable key", *in);
  // The root never gets the caller's options, so only the key under --in may be a sealed blob.
  // Both verdicts go to standard output, with status 1 when vpks rejects the pair.
  if (!load_key(*root, keytool_options(), root_key)) return fail("'%s' holds no importable key", *root);
  if (!krk::vpks(key, root_key)) {
    std::printf("%s: not endorsed by %s\n", key.name().c_str(), root_key.key_id().c_str());
    return 1;
  }
  std::printf("%s: endorsed by %s\n", key.name().c_str(), root_key.key_id().c_str());
  return 0;
}

int dev_set(const keytool_options& options) {
  const std::string* dir_option = option(options, "dir");
  if (!dir_option) return fail("%s--dir is required", "");
  const std::string dir = *dir_option + "/";
  const char* outputs[] = {"root.key", "root.pub", "server.key", "server.pub", "client.key",
                           "client.pub", "client.sealed", "client.passphrase"};
  bool complete = true;
  // If any of the eight files is missing, or server.pub no longer verifies against root.pub, the
  // whole set is made again, including a new root and a new client passphrase.
  for (const char* f : outputs) complete = complete && keytool_file_exists(dir + f);
  if (complete) {
    // Already made: keep it, so rebuilding the tool does not change the build's keys.
    keytool_options check{{"in", dir + "server.pub"}, {"root", dir + "root.pub"}};
    if (verify(check) == 0) return 0;
  }
  keytool_options bits;
  if (const std::string* b = option(options, "bits")) bits["bits"] = *b;
  auto with = [&](keytool_options o) {
    for (const auto& [k, v] : bits) o[k] = v;
    return o;
  };
  // The root comes first because both later keys load root.key as their signer. Any failure stops
  // the sequence with status 1.
  if (make_key(with({{"out", dir + "root.key"}, {"public", dir + "root.pub"}, {"name", "brindlemark-dev-root"}}),
               true))
    return 1;
  if (make_key(with({{"root", dir + "root.key"}, {"out", dir + "server.key"}, {"public", dir + "server.pub"},
                     {"name", "brindlemark-dev-server"}}),
               false))
    return 1;
  if (make_key(with({{"root", dir + "root.key"}, {"out", dir + "client.key"}, {"public", dir + "client.pub"},
                     {"name", "brindlemark-dev-client"}}),
               false))
    return 1;
  return seal({{"in", dir + "client.key"}, {"out", dir + "client.sealed"},
               {"passphrase-file", dir + "client.passphrase"}, {"new-passphrase", "1"}});
}

// Printable ASCII stays as it is, quotes and backslashes get a backslash, and every other byte
// becomes a three-digit octal escape. The fixed width keeps a following digit out of the escape: a
// newline followed by 7 comes out as \0127, exactly three escape digits and then the 7.
std::string c_string_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
  }
  return out + "\"";
}

// The root text must parse with ipkt before anything is written. The blob is read raw because it
// is binary, while the root and passphrase files are read as trimmed text.
int embed(const keytool_options& options) {
  const std::string* root = option(options, "root-public");
  const std::string* blob_file = option(options, "client-blob");
  const std::string* passphrase_file = option(options, "passphrase-file");
  const std::string* out = option(options, "out");
  if (!root || !blob_file || !passphrase_file || !out)
    return fail("%s--root-public, --client-blob, --passphrase-file and --out are required", "");
  std::string root_text, blob, passphrase;
  if (!keytool_read_text(*root, root_text)) return fail("cannot read '%s'", *root);
  if (!keytool_read_file(*blob_file, blob)) return fail("cannot read '%s'", *blob_file);
  if (!keytool_read_text(*passphrase_file, passphrase)) return fail("cannot read '%s'", *passphrase_file);
  krk check;
  if (!check.ipkt(root_text.c_str())) return fail("'%s' is not a public key text", *root);
  std::string code =
      "// Generated by brindlemark-keytool embed from the build's development key set. Not a source file.\n"
      "#include \"krel_rpc/dev_keys.h\"\n\n"
      "const char krel_dev_root_public_key_text[] = " +
      c_string_literal(root_text) + ";\n" + "const unsigned char krel_dev_client_key_blob[] = {";
  for (size_t i = 0; i < blob.size(); ++i) {
    // Sixteen decimal byte values go on each line, each with a trailing comma, which the array
    // initializer allows after the last element.
    if (i % 16 == 0) code += "\n ";
    code += " " + std::to_string(static_cast<unsigned char>(blob[i])) + ",";
  }
  code += "\n};\nconst int krel_dev_client_key_blob_length = " + std::to_string(blob.size()) + ";\n";
  code += "const char krel_dev_client_key_passphrase[] = " + c_string_literal(passphrase) + ";\n";
  OPENSSL_cleanse(passphrase.data(), passphrase.size());
  // Written in secret mode because the generated code holds the passphrase as plain text.
  if (!keytool_write_file(*out, code, true)) return fail("cannot write '%s'", *out);
  return 0;
}

}  // namespace

// Status 2 marks an unknown command, as distinct from 1 for a command that failed.
int keytool_run(const std::string& command, const keytool_options& options) {
  if (command == "make-root") return make_key(options, true);
  if (command == "make-key") return make_key(options, false);
  if (command == "export-public") return export_public(options);
  if (command == "seal") return seal(options);
  if (command == "show") return show(options);
  if (command == "verify") return verify(options);
  if (command == "dev-set") return dev_set(options);
  if (command == "embed") return embed(options);
  std::fprintf(stderr, "brindlemark-keytool: unknown command '%s'\n", command.c_str());
  return 2;
}
