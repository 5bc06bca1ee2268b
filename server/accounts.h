// Player accounts of the demo server: one line per character in a small file under the data
// folder. Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes and never logged.
#pragma once

#include <string>
#include <vector>

namespace world {

struct account {
  std::string name;
  int iterations = 0;
  std::string salt_hex;
  std::string hash_hex;
  std::string room;   // where the character logged off (room id)
  int level = 1;
  int xp = 0;         // thousandths of the way to the next level
};

constexpr int default_hash_iterations = 100000;
constexpr int minimum_hash_iterations = 1;  // tests may go low; the server default is above

// Letters only, 3 to 16 of them; not a word the game itself uses.
bool valid_character_name(const std::string& name);
// "bOB" -> "Bob": names are stored and shown in this form.
std::string normalise_name(const std::string& name);

// Fills salt_hex and hash_hex of a for the password with a fresh random salt.
int set_password(account& a, const std::string& password, int iterations);
// Constant-time comparison of the stored hash with the hash of the password.
bool check_password(const account& a, const std::string& password);

class account_store {
 public:
  // The file need not exist yet; a file that exists but does not read cleanly is refused,
  // so a damaged file is never overwritten by a save.
  int open(const std::string& path, std::string& error);
  // With durable on (the default) every save is flushed to the disk before it replaces the file.
  void set_durable(bool durable) { durable_ = durable; }
  const account* find(const std::string& name) const;
  // Adds or replaces the account and writes the file (through a temporary file and a rename).
  int store(const account& a, std::string& error);
  size_t size() const { return accounts_.size(); }

 private:
  int save(std::string& error) const;
  std::string path_;
  std::vector<account> accounts_;
  bool durable_ = true;
};

}  // namespace world
