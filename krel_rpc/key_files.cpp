/*
 * Reads key files whole into strings that are wiped on every return path, trims trailing blanks
 * from text files, and hands the text to the krk import methods.
 */
#include "krel_rpc/key_files.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <string>

namespace {

constexpr size_t max_key_file_bytes = 262144;

// Reads a whole file of at most max_key_file_bytes.
bool read_file(const char* path, std::string& out) {
  out.clear();
  if (!path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && out.size() <= max_key_file_bytes) out.append(buffer, n);
  OPENSSL_cleanse(buffer, sizeof buffer);
  bool ok = !std::ferror(f) && out.size() <= max_key_file_bytes;
  std::fclose(f);
  return ok;
}

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
}

// Wipes the string's bytes when it goes out of scope (it may hold key material or a passphrase).
struct wiped_string {
  std::string text;
  ~wiped_string() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

int krk_import_public_file(krk& key, const char* path) {
  wiped_string s;
  if (!read_file(path, s.text)) return 0;
  trim_end(s.text);
  return key.ipkt(s.text.c_str());
}

int krk_import_private_file(krk& key, const char* path) {
  wiped_string s;
  if (!read_file(path, s.text)) return 0;
  trim_end(s.text);
  return key.ivkt(s.text.c_str());
}

int krk_import_sealed_file(krk& key, const char* blob_path, const char* passphrase_path) {
  wiped_string blob, passphrase;
  // The blob is binary with an explicit length, so it is not trimmed; only the passphrase loses
  // its trailing line end.
  if (!read_file(blob_path, blob.text) || !read_file(passphrase_path, passphrase.text)) return 0;
  trim_end(passphrase.text);
  return key.importv2(blob.text.data(), static_cast<int>(blob.text.size()), passphrase.text.c_str());
}
