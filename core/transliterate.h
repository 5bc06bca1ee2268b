// Folding GUI text to 7-bit game text. Text leaves the toolkit as UTF-8 and is folded code point
// by code point: tab, line feed, carriage return and 32-126 pass; a few old control-character
// stand-ins become punctuation; other control characters vanish; characters with a customary
// ASCII form are transliterated (a-umlaut "ae", euro sign "EU", curly quotes straight) and all
// else becomes ".". The decoder never fails and never reads past the terminating NUL.
#pragma once

#include <cstdint>

class krel_string_buffer;

// Decodes one code point from NUL-terminated UTF-8. Returns the position after it, or null at the
// terminating NUL. Truncated sequences yield their partial value; overlong forms and surrogates
// are not checked; bytes 0xF8-0xFF decode as ".".
const char* utf8_next(const char* bytes, uint32_t* code_point);

// The ASCII form of a code point from 128 up, or null when the table has none.
const char* ascii_for_code_point(uint32_t code_point);
int transliteration_table_size();
uint32_t transliteration_table_code_point(int index);

// Appends the folded text; characters that do not fit the buffer are dropped (the result is the
// longest prefix that fits).
void transliterate_append(const char* utf8, krel_string_buffer& buffer);
// Folds into array (size bytes including the NUL). Returns the characters written; a null array
// or a size of 0 or less writes nothing and returns 0.
int transliterate_into(const char* utf8, char* array, int size);

// The same decoder fed one byte at a time, for input that arrives in pieces. It emits exactly the
// code points utf8_next gives for the bytes joined; a NUL byte emits 0.
class krel_utf8_stream_decoder {
 public:
  // Returns how many code points were emitted (0, 1 or 2) into out.
  int feed(uint8_t byte, uint32_t (&out)[2]);
  // Ends the input: emits a pending partial sequence, if any. Returns 0 or 1.
  int finish(uint32_t& out);

 private:
  uint32_t value_ = 0;
  int continuations_left_ = 0;
};
