/*
 * Validates character names, hashes and checks passwords with PBKDF2-HMAC-SHA256, and keeps the
 * account list in memory, mirrored to a text file with one whitespace-separated line per account.
 * open() reads the whole file and refuses it on any bad or repeated line. store() updates the list
 * and calls save(), which rewrites the whole file through a temporary file and a rename. Salts and
 * hashes are held as lowercase hex, so each field stays a single word in the file.
 */
#include "server/accounts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace world {

namespace {

// Sizes in bytes. The file keeps them as hex, so open() expects 32 and 64 characters.
constexpr int salt_bytes = 16;
constexpr int hash_bytes = 32;
// Upper bound on iterations, applied when hashing, when checking and when reading the file, so a
// bad record cannot make a single check run for very long.
constexpr int max_hash_iterations = 10000000;
// Written as the first line of every save. open() skips it like any other line starting with '#'.
const char* const file_header = "# brindlemark accounts 1: name pbkdf2-sha256 iterations salt hash room level xp";

std::string to_hex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Accepts only lowercase hex, as to_hex writes it. An odd length or any other character fails; for
// example, "0aFf" fails at 'F'.
bool from_hex(const std::string& hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

// Fills exactly hash_bytes (32) bytes of out and returns false when the library reports failure.
bool derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), hash_bytes, out) == 1;
}

// Room ids are 1 to 32 lowercase letters, digits, '_' or '-'. They hold no space, so a room id
// always stays one word in the file.
bool valid_room_id(const std::string& id) {
  if (id.empty() || id.size() > 32) return false;
  for (char c : id)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' ||
          c == '-'))
      return false;
  return true;
}

}  // namespace

// Example: "Bob" passes. "Al" is too short, "Bob2" has a digit, and "ADMIN" fails because the
// reserved check compares the lowercased form.
bool valid_character_name(const std::string& name) {
  if (name.size() < 3 || name.size() > 16) return false;
  for (char c : name)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  static const char* const reserved[] = {"new", "quit", "self", "all", "someone", "you", "admin", "god"};
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : reserved)
    if (lower == word) return false;
  return true;
}

// Lowercases every character, then raises the first one, so the stored form does not depend on how
// the name was typed.
std::string normalise_name(const std::string& name) {
  std::string out;
  for (char c : name) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// Returns 0 without touching a when iterations are out of range, no random bytes are available or
// derivation fails. The three fields are written together only after every step succeeded, and the
// raw hash is wiped from the stack afterwards.
int set_password(account& a, const std::string& password, int iterations) {
  if (iterations < minimum_hash_iterations || iterations > max_hash_iterations) return 0;
  std::vector<unsigned char> salt(salt_bytes);
  if (RAND_bytes(salt.data(), salt_bytes) != 1) return 0;
  unsigned char hash[hash_bytes];
  if (!derive(password, salt, iterations, hash)) return 0;
  a.iterations = iterations;
  a.salt_hex = to_hex(salt.data(), salt.size());
  a.hash_hex = to_hex(hash, hash_bytes);
  OPENSSL_cleanse(hash, sizeof hash);
  return 1;
}

bool check_password(const account& a, const std::string& password) {
  std::vector<unsigned char> salt, stored;
  // A malformed record fails like a wrong password rather than as an error. The stored hash must
  // be exactly 32 bytes for the fixed-size comparison below.
  if (!from_hex(a.salt_hex, salt) || !from_hex(a.hash_hex, stored) || stored.size() != hash_bytes) return false;
  if (a.iterations < minimum_hash_iterations || a.iterations > max_hash_iterations) return false;
  unsigned char hash[hash_bytes];
  if (!derive(password, salt, a.iterations, hash)) return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how much
  // of a guess matched.
  bool same = CRYPTO_memcmp(hash, stored.data(), hash_bytes) == 0;
  OPENSSL_cleanse(hash, sizeof hash);
  return same;
}

// A missing or unopenable file counts as an empty store and returns 1. Any rejected line clears
// the list and returns 0, with the line number in error.
int account_store::open(const std::string& path, std::string& error) {
  path_ = path;
  accounts_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;  // no accounts yet
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank lines and '#' lines, including the header, are skipped but still counted, so the
    // reported number matches the file.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    account a;
    std::string scheme, extra;
    // Exactly eight words are required, and a ninth word read into extra also rejects the line.
    // Example: level 0 or xp 1000 marks the line as damaged.
    if (!(words >> a.name >> scheme >> a.iterations >> a.salt_hex >> a.hash_hex >> a.room >> a.level >> a.xp) ||
        (words >> extra) || scheme != "pbkdf2-sha256" || !valid_character_name(a.name) ||
        a.iterations < minimum_hash_iterations || a.iterations > max_hash_iterations || a.salt_hex.size() != 2 * salt_bytes ||
        a.hash_hex.size() != 2 * hash_bytes || !valid_room_id(a.room) || a.level < 1 || a.level > 1000 ||
        a.xp < 0 || a.xp > 999) {
      error = "accounts file '" + path + "' line " + std::to_string(number) + " is damaged";
      accounts_.clear();
      return 0;
    }
    // A repeated name is refused, so one line cannot hide another.
    if (find(a.name)) {
      error = "accounts file '" + path + "' line " + std::to_string(number) + " repeats '" + a.name + "'";
      accounts_.clear();
      return 0;
    }
    accounts_.push_back(a);
  }
  return 1;
}

const account* account_store::find(const std::string& name) const {
  std::string wanted = normalise_name(name);
  for (const auto& a : accounts_)
    if (a.name == wanted) return &a;
  return nullptr;
}

// Replaces every entry with the same name, or appends one. The list changes even when the save
// then fails, so memory and file can differ until a later save succeeds.
int account_store::store(const account& a, std::string& error) {
  bool replaced = false;
  for (auto& existing : accounts_)
    if (existing.name == a.name) {
      existing = a;
      replaced = true;
    }
  if (!replaced) accounts_.push_back(a);
  return save(error);
}

// Builds the whole file text first, then writes it to path_ + ".tmp" and renames it over path_, so
// a reader sees either the old file or the complete new one.
int account_store::save(std::string& error) const {
  std::string temp = path_ + ".tmp";
  std::string text = std::string(file_header) + "\n";
  for (const auto& a : accounts_)
    text += a.name + " pbkdf2-sha256 " + std::to_string(a.iterations) + ' ' + a.salt_hex + ' ' + a.hash_hex + ' ' +
            a.room + ' ' + std::to_string(a.level) + ' ' + std::to_string(a.xp) + "\n";
  // Only the server's own user may read the hashes.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write '" + temp + "'";
    return 0;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A write error or a zero-length write ends the loop, and the short count then fails the save
    // below.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // With durable_ on, fsync must succeed before the rename. close is always called, and its
  // failure also fails the save.
  bool ok = done == text.size() && (!durable_ || ::fsync(fd) == 0);
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the old file is left as it was.
  if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
    error = "cannot replace '" + path_ + "'";
    std::remove(temp.c_str());
    return 0;
  }
  return 1;
}

}  // namespace world
