/*
 * Tests the account rules: which character names are accepted, salted password hashes, and the
 * account file. The file must round-trip every field while holding no plaintext password and no
 * group or other permissions, and a file with one bad line must be refused with the line named and
 * left untouched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "recording_output.h"
#include "server/accounts.h"

using namespace world;

namespace {

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Accounts, NameRules) {
  // Three and sixteen letters pass while two and seventeen fail. Digits, spaces, punctuation and
  // the empty name are refused, and so are "new" and "QUIT" although they are made only of
  // letters.
  const std::pair<const char*, bool> cases[] = {
      {"Bob", true}, {"bo", false}, {"Abcdefghijklmnop", true}, {"Abcdefghijklmnopq", false},
      {"Bob1", false}, {"Bo b", false}, {"Bob;", false}, {"", false}, {"new", false}, {"QUIT", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(valid_character_name(name), ok) << name;
  EXPECT_EQ(normalise_name("bOB"), "Bob");
}

TEST(Accounts, PasswordHashChecksOnlyTheRightPassword) {
  account a;
  a.name = "Bob";
  // set_password returns 1 on success; with 0 iterations it returns 0, as the last check shows.
  ASSERT_EQ(set_password(a, "hunter22", 1000), 1);
  EXPECT_TRUE(check_password(a, "hunter22"));
  EXPECT_FALSE(check_password(a, "hunter23"));
  EXPECT_FALSE(check_password(a, ""));
  // The same password gets a new salt, so a new hash, every time.
  account b = a;
  ASSERT_EQ(set_password(b, "hunter22", 1000), 1);
  EXPECT_NE(a.salt_hex, b.salt_hex);
  EXPECT_NE(a.hash_hex, b.hash_hex);
  // A damaged hash never matches.
  account c = a;
  // Flips the first hex digit so the stored hash differs in exactly one character; "zz" is then
  // neither hex nor the right length.
  c.hash_hex[0] = c.hash_hex[0] == '0' ? '1' : '0';
  EXPECT_FALSE(check_password(c, "hunter22"));
  c.hash_hex = "zz";
  EXPECT_FALSE(check_password(c, "hunter22"));
  EXPECT_EQ(set_password(a, "x", 0), 0);
}

TEST(Accounts, FileRoundTripKeepsOnlyHashesAndIsPrivate) {
  scratch_dir dir;
  std::string path = dir.path + "/accounts.txt";
  std::string error;
  {
    account_store store;
    ASSERT_EQ(store.open(path, error), 1) << error;  // no file yet is fine
    account a;
    a.name = "Bob";
    a.room = "square";
    a.level = 3;
    a.xp = 420;
    ASSERT_EQ(set_password(a, "correct horse", 1000), 1);
    ASSERT_EQ(store.store(a, error), 1) << error;
    a.name = "Alice";
    ASSERT_EQ(set_password(a, "battery staple", 1000), 1);
    ASSERT_EQ(store.store(a, error), 1) << error;
  }
  std::string content = read_file(path);
  EXPECT_EQ(content.find("correct horse"), std::string::npos);
  EXPECT_EQ(content.find("battery staple"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Masking with 077 keeps only the group and other permission bits, which must all be clear.
  EXPECT_EQ(st.st_mode & 077, 0u);

  account_store again;
  ASSERT_EQ(again.open(path, error), 1) << error;
  EXPECT_EQ(again.size(), 2u);
  // Lower-case "bob" finds the stored "Bob", so lookup here ignores case.
  const account* bob = again.find("bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->room, "square");
  EXPECT_EQ(bob->level, 3);
  EXPECT_EQ(bob->xp, 420);
  EXPECT_TRUE(check_password(*bob, "correct horse"));
  EXPECT_FALSE(check_password(*bob, "battery staple"));
  EXPECT_TRUE(check_password(*again.find("Alice"), "battery staple"));
}

TEST(Accounts, DamagedFileIsRefusedAndLeftAlone) {
  scratch_dir dir;
  std::string path = dir.path + "/accounts.txt";
  // One well-formed record: name, hash scheme, iterations, a 32-character salt, a 64-character
  // hash, room, level and experience.
  std::string good = "Bob pbkdf2-sha256 1000 " + std::string(32, 'a') + " " + std::string(64, 'b') + " square 1 0\n";
  const std::string damaged[] = {
      good + "Eve pbkdf2-sha256 1000 short " + std::string(64, 'b') + " square 1 0\n",
      good + good,
      good + "Eve md5 1000 " + std::string(32, 'a') + " " + std::string(64, 'b') + " square 1 0\n",
      good + "Eve pbkdf2-sha256 1000 " + std::string(32, 'a') + " " + std::string(64, 'b') + " square 1 0 extra\n",
      good + "E1e pbkdf2-sha256 1000 " + std::string(32, 'a') + " " + std::string(64, 'b') + " square 1 0\n",
  };
  for (const auto& text : damaged) {
    { std::ofstream(path, std::ios::binary) << text; }
    account_store store;
    std::string error;
    EXPECT_EQ(store.open(path, error), 0) << text;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(read_file(path), text);
  }
}
