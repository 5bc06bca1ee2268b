#include "core/transliterate.h"

#include "core/string_buffer.h"

namespace {

bool is_continuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// For a lead byte: the value bits it carries and how many continuation bytes may follow; a
// return of false means the byte is a code point by itself (written to value).
bool starts_sequence(uint8_t byte, uint32_t& value, int& continuations) {
  if (byte < 0x80) {
    value = byte;
    return false;
  }
  if (byte <= 0xBF) {  // a stray continuation byte
    value = byte & 0x3F;
    return false;
  }
  if (byte <= 0xDF) {
    value = byte & 0x1F;
    continuations = 1;
    return true;
  }
  if (byte <= 0xEF) {
    value = byte & 0x0F;
    continuations = 2;
    return true;
  }
  if (byte <= 0xF7) {
    value = byte & 0x07;
    continuations = 3;
    return true;
  }
  value = '.';
  return false;
}

// Calls put(c) for each ASCII character of the folded code point; put returns false once the
// output is full, which ends the replacement. Returns false when the output is full.
template <class Put>
bool fold(uint32_t code_point, Put&& put) {
  if (code_point == 9 || code_point == 10 || code_point == 13 || (code_point >= 32 && code_point <= 126))
    return put(static_cast<char>(code_point));
  // Old stand-ins for dash and quotes that some clipboards still produce.
  if (code_point == 17) return put('-');
  if (code_point == 18 || code_point == 19) return put('"');
  if (code_point == 20 || code_point == 21) return put('\'');
  if (code_point < 128) return true;
  const char* ascii = ascii_for_code_point(code_point);
  if (!ascii) return put('.');
  for (; *ascii; ++ascii)
    if (!put(*ascii)) return false;
  return true;
}

}  // namespace

const char* utf8_next(const char* bytes, uint32_t* code_point) {
  auto* p = reinterpret_cast<const uint8_t*>(bytes);
  if (!p || *p == 0) return nullptr;
  uint32_t value = 0;
  int continuations = 0;
  if (starts_sequence(*p++, value, continuations)) {
    while (continuations-- > 0 && is_continuation(*p)) value = (value << 6) | (*p++ & 0x3F);
  }
  if (code_point) *code_point = value;
  return reinterpret_cast<const char*>(p);
}

void transliterate_append(const char* utf8, krel_string_buffer& buffer) {
  if (!utf8) return;
  uint32_t code_point = 0;
  // A full buffer drops characters but decoding goes on, exactly as append_char does.
  auto put = [&buffer](char c) {
    buffer.append_char(c);
    return true;
  };
  for (const char* p = utf8_next(utf8, &code_point); p && code_point != 0; p = utf8_next(p, &code_point))
    fold(code_point, put);
}

int transliterate_into(const char* utf8, char* array, int size) {
  if (!array || size <= 0) return 0;
  int written = 0;
  array[0] = 0;
  if (!utf8) return 0;
  auto put = [&](char c) {
    if (written >= size - 1) return false;
    array[written++] = c;
    return true;
  };
  uint32_t code_point = 0;
  for (const char* p = utf8_next(utf8, &code_point); p && code_point != 0; p = utf8_next(p, &code_point)) {
    if (!fold(code_point, put)) break;
  }
  array[written] = 0;
  return written;
}

int krel_utf8_stream_decoder::feed(uint8_t byte, uint32_t (&out)[2]) {
  int emitted = 0;
  if (continuations_left_ > 0) {
    if (is_continuation(byte)) {
      value_ = (value_ << 6) | (byte & 0x3F);
      if (--continuations_left_ == 0) out[emitted++] = value_;
      return emitted;
    }
    // The sequence was cut short: its partial value stands, and this byte starts afresh.
    out[emitted++] = value_;
    continuations_left_ = 0;
  }
  uint32_t value = 0;
  int continuations = 0;
  if (starts_sequence(byte, value, continuations)) {
    value_ = value;
    continuations_left_ = continuations;
  } else {
    out[emitted++] = value;
  }
  return emitted;
}

int krel_utf8_stream_decoder::finish(uint32_t& out) {
  if (continuations_left_ == 0) return 0;
  continuations_left_ = 0;
  out = value_;
  return 1;
}
