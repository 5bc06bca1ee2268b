// The text cleaning in front of speech, whole and one byte at a time.
#include <gtest/gtest.h>

#include <string>

#include "client/widgets/speech/speech_text.h"

namespace {

TEST(SpeakableText, DropsSequencesAndControlsAndFoldsBlanks) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"You see a rat.", "You see a rat."},
      {"  two   spaces\tand\r\n", "two spaces and"},
      {"\x1b[1m\x1b[31mRed\x1b[0m text", "Red text"},
      {"\x1b", ""},
      {"a\x1b[", "a"},              // a sequence cut off at the end goes whole
      {"bell\x07here", "bell here"},
      {"\x1b=x", "x"},               // ESC and one byte
      {"   ", ""},
      {"", ""},
      {std::string("nul\0byte", 8), "nul byte"},
      {"caf\xc3\xa9 \xe2\x80\x94 ok", "caf\xc3\xa9 \xe2\x80\x94 ok"},  // UTF-8 passes untouched
  };
  for (const auto& c : cases) EXPECT_EQ(speakable_text(c.in), c.out) << c.in;
}

// The cleaning keeps no state between calls: any prefix of a line cleans to a prefix of the
// words, give or take the blank at the cut.
TEST(SpeakableText, EveryPrefixIsAPrefixOfTheWhole) {
  const std::string line = "\x1b[32mThe guard\x1b[0m  says:\t\"Halt!\"\r\n";
  const std::string whole = speakable_text(line);
  for (size_t n = 0; n <= line.size(); ++n) {
    std::string part = speakable_text(line.substr(0, n));
    EXPECT_EQ(whole.compare(0, part.size(), part), 0) << n << ": " << part;
  }
}

}  // namespace
