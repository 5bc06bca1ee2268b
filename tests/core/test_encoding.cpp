/*
 * Base64 encoding and decoding are checked against the foo-to-foobar vectors. The decoder's
 * treatment of characters outside the alphabet and of a short output buffer is checked, as is the
 * encoder's result when its buffer fills. crc32 is checked against the standard check value.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/encoding.h"
#include "core/string_buffer.h"

namespace {

TEST(Encoding, Base64KnownVectorsRoundTrip) {
  struct row {
    const char* plain;
    const char* encoded;
  } rows[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& r : rows) {
    krel_string_buffer out;
    EXPECT_EQ(base64_encode(out, r.plain, std::char_traits<char>::length(r.plain)), 1);
    EXPECT_STREQ(out.text(), r.encoded);
    char decoded[16] = {};
    // The decoder returns the byte count, which sizes the string compared with the plain text.
    int n = base64_decode(decoded, sizeof decoded, r.encoded);
    EXPECT_EQ(std::string(decoded, static_cast<size_t>(n)), r.plain);
  }
}

TEST(Encoding, Base64DecodeReadsOutsideCharactersAsZeroAndRespectsCapacity) {
  unsigned char out[8] = {};
  // '*' decodes as 'A', value 0, so "A*==" gives one zero byte.
  EXPECT_EQ(base64_decode(out, sizeof out, "A*=="), 1);  // '*' counts as 'A'
  EXPECT_EQ(out[0], 0);
  // "Zm9v" holds three bytes, so a two-byte buffer returns 0. An exact fit returns 3.
  EXPECT_EQ(base64_decode(out, 2, "Zm9v"), 0);
  EXPECT_EQ(base64_decode(out, 3, "Zm9v"), 3);
}

TEST(Encoding, Base64EncodeReportsWhenItDoesNotFit) {
  krel_string_buffer out;
  // 4600 bytes make 1534 three-byte groups of four characters each, 6136 in all. That overflows
  // the buffer, which ends full.
  std::string big(4600, 'x');  // 6136 characters encoded
  EXPECT_EQ(base64_encode(out, big.data(), big.size()), 0);
  EXPECT_EQ(out.length(), out.capacity());
  out.reset();
}

TEST(Encoding, Crc32MatchesStandardCheckValue) {
  EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
  // The empty input's checksum is 0.
  EXPECT_EQ(crc32("", 0), 0u);
}

}  // namespace
