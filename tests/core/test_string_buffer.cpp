/*
 * Tests krel_string_buffer's length bound, its overflow notice and its chained formatting appends,
 * with log_capture holding the notices compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/string_buffer.h"
#include "tests/support/log_capture.h"

namespace {

TEST(StringBuffer, AppendStopsAtCapacityAndResetReportsFirstHundred) {
  log_capture log;
  krel_string_buffer b;
  std::string text(6005, 'a');
  text[0] = '\x01';  // shown as '.'
  b.append(text.c_str());
  // Of 6005 characters only 5999 are kept; the overflow is reported when reset() runs, quoting the
  // first hundred characters.
  EXPECT_EQ(b.length(), 5999);
  b.reset();
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(log.text(), "krel_core.softfail String Buffer overflow, first few chars were ->." + std::string(99, 'a') +
                            "<-\n");
}

TEST(StringBuffer, ExactlyCapacityCountsAsOverflowButOneLessDoesNot) {
  log_capture log;
  {
    krel_string_buffer b;
    // 5998 characters stay within the bound, so reset logs nothing; 5999 sets overflowed, and that
    // buffer's destruction reports it.
    b.append(std::string(5998, 'x').c_str());
    EXPECT_FALSE(b.overflowed());
    b.reset();
  }
  EXPECT_EQ(log.text(), "");
  {
    krel_string_buffer b;
    b.append(std::string(5999, 'x').c_str());
    EXPECT_TRUE(b.overflowed());
  }  // destruction reports too
  EXPECT_NE(log.text().find("String Buffer overflow"), std::string::npos);
}

TEST(StringBuffer, AppendsIntegersCharactersFormatsAndNull) {
  krel_string_buffer b;
  // INT64_MIN checks that the most negative 64-bit value is written in full.
  b.append_int(0).append_char(' ').append_int(-42).append_char(' ').append_int(INT64_MIN);
  b.append(" ").append(nullptr).appendf(" %03d", 7);
  EXPECT_STREQ(b.text(), "0 -42 -9223372036854775808 (null) 007");
}

}  // namespace
