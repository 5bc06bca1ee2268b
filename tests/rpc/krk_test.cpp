// Key texts, signatures and endorsements.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "krel_rpc/krk.h"
#include "tests/rpc/test_keys.h"

namespace {

// Returns the key's public key text; a failed export is reported as a test failure.
std::string public_text(const krk& k) {
  std::string t;
  EXPECT_EQ(1, k.epkt(t));
  return t;
}

// Returns the base64 DER field, which runs from after the third colon up to the fourth:
// "0:test-server:serverid:MIIB...:..." gives "MIIB...".
std::string der_field(const krk& k) {
  std::string t = public_text(k);
  size_t a = 0;
  for (int i = 0; i < 3; ++i) a = t.find(':', a) + 1;
  return t.substr(a, t.find(':', a) - a);
}

TEST(Krk, PublicKeyTextRoundTripsWithEndorsements) {
  const auto& keys = test_keys();
  std::string text = public_text(keys.server);
  // A public key text is version:name:key id:DER:endorsements, and the version is 0.
  EXPECT_EQ(0u, text.find("0:test-server:serverid:"));
  // An empty field closes the endorsement list, so the text ends in a colon.
  EXPECT_EQ(':', text.back());
  krk imported;
  ASSERT_EQ(1, imported.ipkt(text.c_str()));
  EXPECT_EQ("test-server", imported.name());
  EXPECT_EQ("serverid", imported.key_id());
  EXPECT_FALSE(imported.has_private_key());
  EXPECT_EQ(keys.server.endorsements(), imported.endorsements());
  // Exporting the imported key gives back the same text byte for byte.
  EXPECT_EQ(text, public_text(imported));
  // Every test key is generated with 3072 bits.
  EXPECT_EQ(3072, imported.modulus_bits());
}

TEST(Krk, PrivateKeyTextKeepsSecondListAndSigns) {
  const auto& keys = test_keys();
  std::string text;
  ASSERT_EQ(1, keys.client.evkt(text));
  // Fields after the empty one form a second list, which the import keeps.
  text += ":extra one:extra two";  // after the empty field that ends the endorsements
  krk imported;
  ASSERT_EQ(1, imported.ivkt(text.c_str()));
  EXPECT_TRUE(imported.has_private_key());
  EXPECT_EQ(keys.client.endorsements(), imported.endorsements());
  ASSERT_EQ(2u, imported.second_list().size());
  EXPECT_EQ("extra two", imported.second_list()[1]);

  std::string sig;
  ASSERT_EQ(1, imported.ss("a nonce of any length", sig));
  // keys.client and imported hold the same key, so a signature made with one verifies with the
  // other.
  EXPECT_EQ(1, keys.client.vss("a nonce of any length", sig.c_str()));
}

TEST(Krk, VerificationRejectsEveryAlteration) {
  const auto& keys = test_keys();
  std::string sig;
  ASSERT_EQ(1, keys.server.ss("0123456789abcdef", sig));
  EXPECT_EQ(1, keys.server.vss("0123456789abcdef", sig.c_str()));
  EXPECT_EQ(0, keys.server.vss("0123456789abcdeg", sig.c_str())) << "other text";
  EXPECT_EQ(0, keys.client.vss("0123456789abcdef", sig.c_str())) << "other key";
  std::string flipped = sig;
  // Changing one base64 character changes the signature bytes, so verification must fail.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  EXPECT_EQ(0, keys.server.vss("0123456789abcdef", flipped.c_str()));
  // Four extra base64 characters make the signature longer than the modulus; dropping four makes
  // it shorter.
  EXPECT_EQ(0, keys.server.vss("0123456789abcdef", (sig + "AAAA").c_str())) << "longer than the modulus";
  EXPECT_EQ(0, keys.server.vss("0123456789abcdef", sig.substr(4).c_str())) << "shorter";
  EXPECT_EQ(0, keys.server.vss("0123456789abcdef", "")) << "empty";
  EXPECT_EQ(0, keys.server.vss("0123456789abcdef", "not base64!")) << "not base64";
  std::string none;
  // root_public was imported from public text alone, so it has no private key and ss returns 0.
  EXPECT_EQ(0, keys.root_public.ss("x", none)) << "a public key cannot sign";
}

// One key text and whether ipkt should accept it.
struct import_case {
  std::string text;
  bool ok;
};

TEST(Krk, ImportRejectsMalformedKeyTexts) {
  const auto& keys = test_keys();
  const std::string der = der_field(keys.server);
  std::vector<unsigned char> raw;
  ASSERT_TRUE(krk_base64_decode(der.data(), der.size(), raw));
  // Base64 of the DER with one extra byte, so the case checks that the DER must end exactly where
  // the field ends.
  raw.push_back(0);  // a byte after the DER structure
  const std::string trailing = krk_base64_encode(raw.data(), raw.size());
  std::string private_text;
  keys.server.evkt(private_text);
  const import_case cases[] = {
      {"", false},
      {"1:name:id:" + der + ":", false},
      {"x:name:id:" + der + ":", false},
      {"0", false},
      {"0:name", false},
      {"0:name:id", false},
      {"0:name:id:", false},
      {"0::id:" + der + ":", false},
      {"0:name:id:!!!!:", false},
      {"0:name:id:QUJD:", false},  // "ABC": not DER
      {"0:name:id:" + der.substr(0, der.size() - 4) + ":", false},
      {"0:name:id:" + trailing + ":", false},
      {private_text, false},  // a private key text is not a public key text
      {"0:name:id:" + der, true},
      {"0:name:id:" + der + ":sig 0 AAAA:", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    krk k;
    // Each case also checks that a refused import leaves the krk empty and an accepted one fills
    // it.
    EXPECT_EQ(c.ok ? 1 : 0, k.ipkt(c.text.c_str()));
    EXPECT_EQ(!c.ok, k.empty());
  }
  krk k;
  EXPECT_EQ(0, k.ipkt(nullptr));
  krk full;
  ASSERT_EQ(1, full.ipkt(("0:name:id:" + der).c_str()));
  // A krk that already holds a key refuses another import and keeps its first name.
  EXPECT_EQ(0, full.ipkt(("0:other:id2:" + der).c_str())) << "a key set is imported once";
  EXPECT_EQ("name", full.name());
}

// DER of an RSAPublicKey with a modulus of the given byte length (all bits set) and e = 65537.
std::string huge_modulus_key_text(size_t modulus_bytes) {
  // Builds a DER length: the short form below 128, otherwise 0x80 plus the number of big-endian
  // length bytes. For 2050 this gives 0x82 0x08 0x02.
  auto der_length = [](size_t n) {
    if (n < 128) return std::string(1, static_cast<char>(n));
    std::string digits;
    for (; n; n >>= 8) digits.insert(digits.begin(), static_cast<char>(n & 0xff));
    return std::string(1, static_cast<char>(0x80 | digits.size())) + digits;
  };
  // The leading zero byte keeps the INTEGER positive, because 0xff has its top bit set.
  std::string n_value = std::string(1, '\0') + std::string(modulus_bytes, '\xff');
  std::string integer_n = "\x02" + der_length(n_value.size()) + n_value;
  std::string integer_e("\x02\x03\x01\x00\x01", 5);
  std::string body = integer_n + integer_e;
  std::string der = "\x30" + der_length(body.size()) + body;
  return "0:big:id:" + krk_base64_encode(der.data(), der.size()) + ":";
}

TEST(Krk, ModulusBeyondTheLibraryLimitIsRefused) {
  krk k;
  // 16384 / 8 + 1 = 2049 bytes of all-ones modulus, which is 16392 bits, one byte over 16384 bits.
  EXPECT_EQ(0, k.ipkt(huge_modulus_key_text(16384 / 8 + 1).c_str()));
  EXPECT_TRUE(k.empty());
}

TEST(Krk, EndorsementChecks) {
  const auto& keys = test_keys();
  // vpks checks the first key's endorsements against the second key.
  EXPECT_EQ(1, krk::vpks(keys.server, keys.root_public));
  EXPECT_EQ(1, krk::vpks(keys.client, keys.root_public));
  EXPECT_EQ(0, krk::vpks(keys.rogue_server, keys.root_public)) << "endorsed by another signer";
  EXPECT_EQ(0, krk::vpks(keys.forged_server, keys.root_public)) << "root's id, rogue signature";
  EXPECT_EQ(1, krk::vpks(keys.rogue_server, keys.rogue_root));

  // The endorsement's version must be 0, and only the first one naming the signer is tried.
  std::string der = der_field(keys.server);
  std::string good = keys.server.endorsements()[0];
  std::string bad_version = good;
  // Replaces the character after the first space, which is the version, with "1".
  bad_version.replace(good.find(' ') + 1, 1, "1");
  struct {
    std::string endorsements;
    int expected;
  } cases[] = {
      {good, 1},
      {bad_version, 0},
      {"rootid01", 0},
      {"rootid01 0", 0},
      {"someone 0 AAAA:" + good, 1},
      {"rootid01 0 AAAA:" + good, 0},
  };
  // An endorsement that names another signer is skipped, so the good one after it counts. One that
  // names rootid01 with a bad signature gives 0, even though the good one follows. A bare id, or
  // an id and version without a signature, is refused.
  for (const auto& c : cases) {
    krk k;
    // Each case rebuilds the server's public text with only its endorsement list replaced.
    ASSERT_EQ(1, k.ipkt(("0:test-server:serverid:" + der + ":" + c.endorsements + ":").c_str()));
    EXPECT_EQ(c.expected, krk::vpks(k, keys.root_public)) << c.endorsements.substr(0, 20);
  }
}

TEST(Krk, NoncesAreSixteenCharactersOfTheNonceAlphabet) {
  std::string a = krk_make_nonce();
  std::string b = krk_make_nonce();
  ASSERT_EQ(16u, a.size());
  // Allows 32 characters: the ten digits and a to v.
  EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789abcdefghijklmnopqrstuv"));
  // Two calls that return the same nonce make this test fail.
  EXPECT_NE(a, b);
}

TEST(Krk, StrictBase64) {
  std::vector<unsigned char> out;
  EXPECT_TRUE(krk_base64_decode("QUJD", 4, out));
  EXPECT_EQ(std::string("ABC"), std::string(out.begin(), out.end()));
  EXPECT_TRUE(krk_base64_decode("QUI=", 4, out));
  EXPECT_EQ(2u, out.size());
  // Refused in turn: a length that is not a multiple of four, padding inside a group, three
  // padding characters, data after padding, a space and a trailing newline.
  for (const char* bad : {"QUJ", "QU=D", "Q===", "QUI=QUJD", "QU I", "QUJD\n"}) {
    EXPECT_FALSE(krk_base64_decode(bad, strlen(bad), out)) << bad;
  }
}

}  // namespace
