/*
 * Tests the SHA-256 helpers, the keystream cipher krel_trivial_crypt_block, the salted blob format
 * and krel_wiped_buffer against values rebuilt inside the tests. keystream() computes the cipher's
 * stream from SHA-256 alone, so the crypt and blob tests check exact bytes and not only a round
 * trip. The blob tests seal with the fixed test_salt through seal(), then reopen, damage or
 * rebuild the result byte by byte. The last two tests check that the wiped buffer cuts text like
 * the string buffer but keeps that text out of its overflow notice.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/sealed_blob.h"
#include "core/sha256.h"
#include "core/wiped_buffer.h"
#include "tests/core/test_runtime_log_capture.h"

namespace {

// Lowercase hex, two digits per byte, high nibble first; for example the byte 0xA5 becomes "a5"
// through digits[10] and digits[5].
std::string hex_of(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Hex of the one-shot digest; EXPECT_EQ also checks that sha256_bytes reports success with 1.
std::string sha256_hex_of(const std::string& text) {
  uint8_t digest[krel_sha256_size];
  EXPECT_EQ(sha256_bytes(text.data(), text.size(), digest), 1);
  return hex_of(digest, sizeof digest);
}

TEST(Sha256, KnownVectors) {
  struct case_row {
    std::string text, digest;
  };
  // Three texts with their expected digests, including the empty text; each is checked through
  // sha256_bytes and through digest_record_of, whose record must report 32 bytes.
  for (const case_row& row : {
           case_row{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
           case_row{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
           case_row{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
       }) {
    EXPECT_EQ(sha256_hex_of(row.text), row.digest) << row.text;
    krel_digest_record record = digest_record_of(row.text.c_str());
    EXPECT_EQ(record.length, 32);
    EXPECT_EQ(hex_of(record.bytes, 32), row.digest);
  }
}

TEST(Sha256, IncrementalMatchesOneShotAndMillionA) {
  krel_sha256 hash;
  std::string chunk(1000, 'a');
  // A thousand chunks of 1000 'a' make one million bytes, all fed through add calls on one object.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(hash.add(chunk.data(), chunk.size()), 1);
  uint8_t digest[krel_sha256_size];
  ASSERT_EQ(hash.finish(digest), 1);
  EXPECT_EQ(hex_of(digest, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  // Reused after init, fed at awkward split points.
  std::string text = "The quick brown fox jumps over the lazy dog, twice over for good measure.";
  // The splits cover an empty first part, one byte, 55 bytes (the longest tail whose 0x80 marker
  // and 8-byte length still fit one 64-byte block: 55 + 1 + 8 = 64), exactly one block, and the
  // whole text in the first call.
  for (size_t split : {size_t{0}, size_t{1}, size_t{55}, size_t{64}, text.size()}) {
    // init() comes first on each pass because a finished object refuses finish() again, as the
    // check after the loop shows.
    hash.init();
    hash.add(text.data(), split);
    hash.add(text.data() + split, text.size() - split);
    hash.finish(digest);
    EXPECT_EQ(hex_of(digest, 32), sha256_hex_of(text)) << split;
  }
  EXPECT_EQ(hash.finish(digest), 0) << "finished objects need init() first";
}

// The keystream written out from its definition.
std::vector<uint8_t> keystream(const std::string& key, size_t length) {
  // Block n is the SHA-256 of the key's hex digest followed by ":n:"; blocks are joined and cut to
  // length, so 33 bytes take all of block 0 and the first byte of block 1.
  std::string k = sha256_hex_of(key);
  std::vector<uint8_t> out;
  for (int n = 0; out.size() < length; ++n) {
    std::string block = k + ":" + std::to_string(n) + ":";
    uint8_t digest[krel_sha256_size];
    sha256_bytes(block.data(), block.size(), digest);
    out.insert(out.end(), digest, digest + 32);
  }
  out.resize(length);
  return out;
}

TEST(TrivialCrypt, XorsWithTheKeystreamAndRestores) {
  const char* key = "a key text";
  // 31, 32 and 33 sit around one 32-byte keystream block; 100 needs four blocks cut back to 100
  // bytes.
  for (int length : {1, 31, 32, 33, 100}) {
    std::vector<uint8_t> plain(length);
    for (int i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> scrambled(length), restored(length);
    ASSERT_EQ(krel_trivial_crypt_block(scrambled.data(), length, plain.data(), length, key), length);
    std::vector<uint8_t> stream = keystream(key, length);
    for (int i = 0; i < length; ++i) ASSERT_EQ(scrambled[i], plain[i] ^ stream[i]) << length << " byte " << i;
    // XOR with the same stream undoes itself, so crypting the scrambled bytes with the same key
    // restores the plain bytes.
    ASSERT_EQ(krel_trivial_crypt_block(restored.data(), length, scrambled.data(), length, key), length);
    EXPECT_EQ(restored, plain);
    // In place gives the same.
    std::vector<uint8_t> in_place = plain;
    // dest and src may be the same buffer, and the result must match the separate-buffer output.
    krel_trivial_crypt_block(in_place.data(), length, in_place.data(), length, key);
    EXPECT_EQ(in_place, scrambled);
  }
}

TEST(TrivialCrypt, ErrorsGiveZero) {
  uint8_t src[40] = {1, 2, 3}, dest[40] = {};
  // A null key, a null source, a zero source length and a null dest each give 0.
  EXPECT_EQ(krel_trivial_crypt_block(dest, 40, src, 40, nullptr), 0);
  EXPECT_EQ(krel_trivial_crypt_block(dest, 40, nullptr, 40, "k"), 0);
  EXPECT_EQ(krel_trivial_crypt_block(dest, 40, src, 0, "k"), 0);
  EXPECT_EQ(krel_trivial_crypt_block(nullptr, 40, src, 40, "k"), 0);
  // A short dest gets what fits, and the call still reports failure.
  uint8_t short_dest[41];
  std::memset(short_dest, 0xEE, sizeof short_dest);
  // Dest capacity 33 against 40 source bytes: bytes 0 to 32 are written, byte 33 keeps its 0xEE
  // fill, and the return is still 0.
  EXPECT_EQ(krel_trivial_crypt_block(short_dest, 33, src, 40, "k"), 0);
  std::vector<uint8_t> stream = keystream("k", 40);
  EXPECT_EQ(short_dest[32], src[32] ^ stream[32]);
  EXPECT_EQ(short_dest[33], 0xEE);
}

// A fixed salt makes sealed output repeatable, so the layout test can rebuild it.
const uint8_t test_salt[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::vector<uint8_t> seal(const std::string& payload, const char* passphrase) {
  // The blob is the payload plus 32 bytes, 16 of salt and 16 of check value, so a 7-byte payload
  // seals to 39 bytes as the random-salt test expects.
  std::vector<uint8_t> blob(payload.size() + 32);
  int length = seal_blob_with_salt(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size()),
                                   passphrase, test_salt, blob.data(), static_cast<int>(blob.size()));
  EXPECT_EQ(length, static_cast<int>(blob.size()));
  return blob;
}

TEST(SealedBlob, LayoutIsSaltCheckValueAndPayloadUnderTheLabelledKey) {
  std::string payload = "-----BEGIN KEY-----\nnot really a key\n-----END KEY-----\n";
  std::vector<uint8_t> blob = seal(payload, "correct horse");
  // Built again from the documented layout alone.
  std::string key = std::string("correct horse") + krel_sealed_blob_label + hex_of(test_salt, 16);
  EXPECT_EQ(std::strlen(krel_sealed_blob_label), 5u);
  // The salt stays in clear, so the stream covers only the check value and payload: blob size
  // minus 16.
  std::vector<uint8_t> stream = keystream(key, blob.size() - 16);
  uint8_t digest[krel_sha256_size];
  sha256_bytes(payload.data(), payload.size(), digest);
  ASSERT_EQ(std::memcmp(blob.data(), test_salt, 16), 0);
  // The check value is the first 16 bytes of the payload's SHA-256 XORed with stream bytes 0 to
  // 15; payload byte i then uses stream byte 16 + i.
  for (size_t i = 0; i < 16; ++i) ASSERT_EQ(blob[16 + i], digest[i] ^ stream[i]) << i;
  for (size_t i = 0; i < payload.size(); ++i)
    ASSERT_EQ(blob[32 + i], static_cast<uint8_t>(payload[i]) ^ stream[16 + i]) << i;
}

TEST(SealedBlob, RoundTripAndRefusals) {
  std::string payload = "secret payload of some length, longer than one keystream block";
  std::vector<uint8_t> blob = seal(payload, "pass phrase");
  const int length = static_cast<int>(blob.size());
  // Ten spare bytes filled with 0x5A show that opening reports only the payload length.
  std::vector<uint8_t> out(payload.size() + 10, 0x5A);
  ASSERT_EQ(open_sealed_blob(blob.data(), length, "pass phrase", out.data(), static_cast<int>(out.size())),
            static_cast<int>(payload.size()));
  EXPECT_EQ(std::string(out.begin(), out.begin() + payload.size()), payload);

  std::vector<uint8_t> untouched(out.size(), 0x5A);
  // A refusal counts only if it returns 0 and leaves every byte of the output as it was, so no
  // partly decrypted bytes reach the caller's buffer.
  auto refused = [&](const std::vector<uint8_t>& b, const char* pass, int capacity) {
    std::vector<uint8_t> o(untouched);
    int result = open_sealed_blob(b.data(), static_cast<int>(b.size()), pass, o.data(), capacity);
    return result == 0 && o == untouched;
  };
  // The passphrase differs only in the case of its last letter.
  EXPECT_TRUE(refused(blob, "pass phrasE", static_cast<int>(out.size())));
  EXPECT_TRUE(refused(blob, "", static_cast<int>(out.size())));
  // A capacity one below the payload length is refused, not filled with a cut payload.
  EXPECT_TRUE(refused(blob, "pass phrase", static_cast<int>(payload.size()) - 1)) << "output too small";
  // Positions 0 and 15 hit the salt, which changes the derived key; 16 and 31 hit the check value;
  // 32 is the first payload byte, then the middle and the last byte. Every single flipped bit must
  // be refused.
  for (int position : {0, 15, 16, 31, 32, length / 2, length - 1}) {
    std::vector<uint8_t> damaged = blob;
    damaged[position] ^= 0x01;
    EXPECT_TRUE(refused(damaged, "pass phrase", static_cast<int>(out.size()))) << "byte " << position;
  }
  std::vector<uint8_t> cut(blob.begin(), blob.end() - 1);
  EXPECT_TRUE(refused(cut, "pass phrase", static_cast<int>(out.size())));
  // 31 bytes is shorter than salt plus check value, so not even an empty payload fits.
  EXPECT_EQ(open_sealed_blob(blob.data(), 31, "pass phrase", out.data(), 100), 0);
  EXPECT_EQ(open_sealed_blob(blob.data(), length, nullptr, out.data(), 100), 0);
}

TEST(SealedBlob, RandomSaltsDifferAndBothOpen) {
  const uint8_t payload[] = "payload";
  uint8_t first[64], second[64], out[16];
  // seal_blob draws its own salt, so the first 16 bytes must differ between two calls while both
  // blobs still open with the same passphrase.
  int n1 = seal_blob(payload, 7, "p", first, sizeof first);
  int n2 = seal_blob(payload, 7, "p", second, sizeof second);
  ASSERT_EQ(n1, 39);
  ASSERT_EQ(n2, 39);
  EXPECT_NE(std::memcmp(first, second, 16), 0);
  EXPECT_EQ(open_sealed_blob(first, n1, "p", out, sizeof out), 7);
  EXPECT_EQ(open_sealed_blob(second, n2, "p", out, sizeof out), 7);
  // 38 bytes is one short of 7 + 32.
  EXPECT_EQ(seal_blob(payload, 7, "p", first, 38), 0) << "no room for the blob";
}

TEST(WipedBuffer, AppendsAndCutsLikeTheStringBuffer) {
  // Capacity 8: "abc-12x" fits, then "yz" keeps only its "y", giving eight characters, and the
  // buffer records the overflow.
  krel_wiped_buffer buffer(8);
  buffer.append("abc").append_int(-12).append_char('x');
  EXPECT_STREQ(buffer.text(), "abc-12x");
  buffer.append("yz");
  EXPECT_STREQ(buffer.text(), "abc-12xy");
  EXPECT_TRUE(buffer.overflowed());
  buffer.reset();
  EXPECT_STREQ(buffer.text(), "");
  // A null append writes the text "(null)" rather than failing.
  buffer.append(nullptr);
  EXPECT_STREQ(buffer.text(), "(null)");
}

TEST(WipedBuffer, OverflowReportKeepsTheSecretOutOfTheLog) {
  LogCapture log;
  {
    krel_wiped_buffer buffer(10);
    buffer.append("hunter2-hunter2-hunter2");
  }
  std::string text = log.text();
  EXPECT_NE(text.find("String Buffer overflow"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

}  // namespace
