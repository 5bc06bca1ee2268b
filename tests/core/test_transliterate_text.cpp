/*
 * Tests folding UTF-8 into ASCII: decoding with utf8_next and with the byte-at-a-time
 * krel_utf8_stream_decoder, the code point table behind ascii_for_code_point, and the two outputs,
 * a krel_string_buffer through transliterate_append and a bounded char array through
 * transliterate_into. The decoder cases show that malformed input still yields code points built
 * from the bits read so far, and both decoders must give the same sequence for the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/string_buffer.h"
#include "core/transliterate.h"

namespace {

std::string folded(const std::string& utf8) {
  krel_string_buffer out;
  transliterate_append(utf8.c_str(), out);
  return out.text();
}

std::vector<uint32_t> decode_all(const std::string& utf8) {
  std::vector<uint32_t> out;
  uint32_t cp = 0;
  // utf8_next returns the position after each decoded sequence and null at the end of the text.
  for (const char* p = utf8_next(utf8.c_str(), &cp); p; p = utf8_next(p, &cp)) out.push_back(cp);
  return out;
}

std::vector<uint32_t> decode_bytewise(const std::string& utf8) {
  std::vector<uint32_t> out;
  krel_utf8_stream_decoder decoder;
  // Room for two code points, since one byte can end a pending sequence and also be decoded
  // itself, as "\xE2" "A" gives 2 and then 'A'.
  uint32_t emitted[2];
  for (unsigned char byte : utf8) {
    int n = decoder.feed(byte, emitted);
    for (int i = 0; i < n; ++i) out.push_back(emitted[i]);
  }
  uint32_t last;
  // finish hands back the partial value of a sequence cut short by the end of input.
  if (decoder.finish(last)) out.push_back(last);
  return out;
}

TEST(Transliterate, FoldsText) {
  struct case_row {
    std::string utf8, ascii;
  };
  for (const case_row& row : {
           case_row{"", ""},
           case_row{"plain text 123 ~!", "plain text 123 ~!"},
           case_row{"Gr\xC3\xBC\xC3\x9F" "e", "Gruesse"},
           case_row{"\xC3\x84pfel \xC3\x96l \xC3\x9C" "ber", "Aepfel Oel Ueber"},
           case_row{"5 \xE2\x82\xAC", "5 EU"},
           case_row{"\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x98single\xE2\x80\x99", "\"quoted\" 'single'"},
           case_row{"a\tb\nc\rd", "a\tb\nc\rd"},
           case_row{"bell\x07 esc\x1B[0m", "bell esc[0m"},
           case_row{"\x11\x12\x13\x14\x15", "-\"\"''"},
           case_row{"\x93", "\""},  // a lone continuation byte decodes to 19
           case_row{"smile \xF0\x9F\x98\x80!", "smile .!"},
           case_row{"\xFF\xF8", ".."},
           case_row{"\xC2\xA9 \xC2\xAE \xE2\x84\xA2 \xC2\xBD", "(C) (R) TM 1/2"},
           case_row{"\xCD\x9A", "(inf)"},  // 858, the longest form
           case_row{"\xE4\xB8\xAD", "."},   // not in the table
           case_row{"\xC2\x80\xC2\x99", "EUTM"},
       }) {
    // In these rows, control bytes with no entry such as 0x07 and 0x1B are dropped while tab,
    // newline and return pass through, and code points above ASCII with no entry fold to '.'.
    EXPECT_EQ(folded(row.utf8), row.ascii) << row.utf8;
  }
}

TEST(Transliterate, TableSpotChecksAndShape) {
  struct case_row {
    uint32_t code_point;
    const char* ascii;
  };
  // Values from both the single-byte range and above; 128 and 8364 both give "EU", and 153 and
  // 8482 both give "TM".
  for (const case_row& row : {case_row{128, "EU"}, {8364, "EU"}, {153, "TM"}, {8482, "TM"}, {196, "Ae"},
                              {198, "AE"}, {223, "ss"}, {165, "YEN"}, {8230, "..."}, {171, "<<"}, {8264, "?!"},
                              {448, "|"}, {8214, "||"}, {145, "'"}, {8220, "\""}, {806, ","}, {809, ","},
                              {1255, "o"}}) {
    const char* ascii = ascii_for_code_point(row.code_point);
    ASSERT_NE(ascii, nullptr) << row.code_point;
    EXPECT_STREQ(ascii, row.ascii) << row.code_point;
  }
  // ASCII values and values far above the listed range must have no entry.
  for (uint32_t absent : {0u, 65u, 127u, 805u + 1000u, 8483u, 0x10FFFFu, 0xFFFFFFFFu})
    EXPECT_EQ(ascii_for_code_point(absent), nullptr) << absent;

  // The table has 643 entries; each must be found again by lookup and map to one to five printable
  // ASCII characters, 32 to 126.
  ASSERT_EQ(transliteration_table_size(), 643);
  for (int i = 0; i < transliteration_table_size(); ++i) {
    uint32_t cp = transliteration_table_code_point(i);
    const char* ascii = ascii_for_code_point(cp);
    ASSERT_NE(ascii, nullptr) << cp;
    size_t length = std::strlen(ascii);
    EXPECT_GE(length, 1u) << cp;
    EXPECT_LE(length, 5u) << cp;
    for (const char* c = ascii; *c; ++c) EXPECT_TRUE(*c >= 32 && *c <= 126) << cp;
  }
}

TEST(Transliterate, DecoderHandlesMalformedInputWithoutOverrun) {
  struct case_row {
    std::string utf8;
    std::vector<uint32_t> code_points;
  };
  for (const case_row& row : {
           case_row{"\xC3", {0x03}},                           // truncated two-byte sequence at the end
           case_row{"\xE2\x82", {0x82}},                       // truncated three-byte sequence
           case_row{"\xF0\x9F\x98", {0x7D8}},                  // truncated four-byte sequence
           case_row{"\xE2" "A", {0x02, 'A'}},                  // lead byte followed by ASCII
           case_row{"\xC0\xAF", {0x2F}},                       // overlong "/": not checked
           case_row{"\xED\xA0\x80", {0xD800}},                 // a surrogate: not checked
           case_row{"\xF4\x90\x80\x80", {0x110000}},           // past the Unicode range
           case_row{"\xC3\xA4\xA4", {0xE4, 0x24}},             // extra continuation byte stands alone
           case_row{"\xF8\x88\x80", {'.', 0x08, 0x00}},        // five-byte lead, then stray continuations
       }) {
    // A cut sequence yields the bits gathered so far: "\xF0\x9F\x98" takes 0 from the lead, then
    // (0 << 6) | 0x1F = 31 and (31 << 6) | 0x18 = 2008, which is 0x7D8. A stray continuation keeps
    // its low six bits, so 0xA4 gives 0x24.
    EXPECT_EQ(decode_all(row.utf8), row.code_points) << row.utf8;
    EXPECT_EQ(decode_bytewise(row.utf8), row.code_points) << row.utf8;
  }
  // Folding stops at a decoded 0 and at a NUL inside a sequence; nothing past it is read.
  EXPECT_EQ(folded("ab\x80" "cd"), "ab");
  // "\xC0\x80" also decodes to 0 and ends folding before "y".
  EXPECT_EQ(folded("x\xC0\x80y"), "x");
  EXPECT_EQ(folded("\xE2\x82"), ",");  // partial value 130 is in the table
  char guarded[8] = {'\xE2', '\x82', 0, 'Z', 'Z', 'Z', 'Z', 0};
  // The NUL inside the sequence stops decoding, so the 'Z' bytes after it must not appear.
  EXPECT_EQ(folded(guarded), ",");
}

TEST(Transliterate, ByteAtATimeMatchesAllAtOnce) {
  std::string mixed = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3 \xE2\x82 x \xFF \x93 \xED\xA0\x80 end";
  EXPECT_EQ(decode_bytewise(mixed), decode_all(mixed));
  // Every single and double byte value, at the end and before ASCII.
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; b += 3) {
      std::string text{static_cast<char>(a), static_cast<char>(b), 'q'};
      ASSERT_EQ(decode_bytewise(text), decode_all(text)) << a << " " << b;
    }
  }
}

TEST(Transliterate, FixedArrayStopsInsideAReplacement) {
  struct case_row {
    std::string utf8;
    int size;
    std::string expected;
  };
  for (const case_row& row : {
           case_row{"\xC3\x86" "abc", 4, "AEa"},
           case_row{"\xC3\x86" "abc", 2, "A"},  // cut in the middle of "AE"
           case_row{"abc", 4, "abc"},
           case_row{"abcd", 4, "abc"},
           case_row{"abc", 1, ""},
           case_row{"", 10, ""},
           case_row{"\xCD\x9A", 4, "(in"},
       }) {
    char array[16];
    std::memset(array, '#', sizeof array);
    // size counts the terminator, so at most size - 1 characters are written: "\xC3\x86" folds to
    // "AE", size 4 keeps "AEa" and size 2 cuts "AE" to "A". The return is the number of characters
    // written.
    int written = transliterate_into(row.utf8.c_str(), array, row.size);
    EXPECT_EQ(written, static_cast<int>(row.expected.size())) << row.utf8 << " size " << row.size;
    EXPECT_EQ(std::string(array), row.expected);
    // array[size] still holds '#' from the fill of all 16 bytes, so no row writes past its size.
    EXPECT_EQ(array[row.size], '#') << "nothing written past the array";
  }
  char untouched[4] = {'#', '#', '#', '#'};
  // A size of zero or less, or a null array, writes nothing and returns 0.
  EXPECT_EQ(transliterate_into("abc", untouched, 0), 0);
  EXPECT_EQ(transliterate_into("abc", untouched, -5), 0);
  EXPECT_EQ(untouched[0], '#');
  EXPECT_EQ(transliterate_into("abc", nullptr, 4), 0);
}

TEST(Transliterate, BoundedBufferKeepsTheLongestPrefixThatFits) {
  krel_string_buffer out;
  // default_capacity - 1 characters leave room for exactly one more.
  std::string filler(krel_string_buffer::default_capacity - 1, 'x');
  out.append(filler.c_str());
  // One free place: "Ae" is cut after "A", then decoding goes on and drops the rest.
  transliterate_append("\xC3\x84" "bc", out);
  EXPECT_EQ(out.length(), krel_string_buffer::default_capacity);
  EXPECT_EQ(out.text()[out.length() - 1], 'A');
  EXPECT_EQ(out.text()[out.length()], '\0');
  out.truncate(0);
}

}  // namespace
