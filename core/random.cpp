/*
 * Generates 32-bit values with a multiply-with-carry step over eight state words, a 30-bit carry
 * and an index that cycles through the words, starting from a fixed built-in state. stir mixes
 * seed bytes into that state, and range, unit and both name helpers draw from next. process_random
 * builds one shared generator on first use, stirring in the microsecond time and the millisecond
 * tick, and the free functions at the end all use that generator.
 */
#include "core/random.h"

#include <cstring>

#include "core/clock.h"
#include "core/string_buffer.h"

namespace {

constexpr uint64_t multiplier = 809430660u;
constexpr uint32_t carry_mask = 0x3FFFFFFFu;

// Any fixed, non-degenerate start will do; these are the first eight words of the SHA-256
// initial values, so the state is obviously not hand-tuned.
constexpr uint32_t built_in_state[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                        0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
constexpr uint32_t built_in_carry = 362436u;

void append_le_bytes(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

krel_random::krel_random() {
  std::memcpy(current_.state, built_in_state, sizeof built_in_state);
  current_.carry = built_in_carry;
  current_.index = 0;
  saved_ = current_;
}

// Stirs in the seed's eight little-endian bytes followed by eight zero bytes, then calls save on
// the stirred state.
krel_random::krel_random(uint64_t seed) : krel_random() {
  uint8_t bytes[16] = {};
  append_le_bytes(bytes, seed);
  stir(bytes, 16);
  save();
}

void krel_random::set_state(const state_words& words) {
  current_ = words;
  // Masks index and carry back into range, so an index of 9 becomes 1 and carry bits above the
  // thirtieth are dropped.
  current_.index &= 7;
  current_.carry &= carry_mask;
}

uint32_t krel_random::next() {
  uint32_t& word = current_.state[current_.index];
  uint64_t t = multiplier * word + current_.carry;
  word = static_cast<uint32_t>(t);
  current_.carry = static_cast<uint32_t>(t >> 32) & carry_mask;
  current_.index = (current_.index + 1) & 7;
  return static_cast<uint32_t>(t);
}

uint64_t krel_random::next_u64() {
  uint64_t high = next();
  return (high << 32) | next();
}

int krel_random::range(int n) {
  uint32_t x = next();
  // For n up to 10000 the top 16 bits are scaled to 1..n: with n = 6 and x >> 16 = 40000, 6 *
  // 40000 / 65536 is 3, giving 4.
  if (n <= 10000) return static_cast<int>(int64_t{n} * static_cast<int64_t>(x >> 16) / 65536 + 1);
  // For larger n a second draw is mixed in, and the high half of the 64-bit product with n again
  // gives 1..n.
  uint32_t y = next();
  uint64_t mixed = static_cast<uint64_t>((x >> 16) ^ y);
  return 1 + static_cast<int>((mixed * static_cast<uint64_t>(n)) >> 32);
}

// The top 31 bits divided by 2^31 give a value in [0, 1).
double krel_random::unit() { return static_cast<double>(next() >> 1) / 2147483648.0; }

void krel_random::name_chars(krel_string_buffer& buffer, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t x = next();
    // The top five bits give 0 to 31. x below 0x50000000 means v is below 10 and yields a digit;
    // otherwise it yields a letter from 'a' to 'v'.
    int v = static_cast<int>(x >> 27);
    buffer.append_char(x < 0x50000000u ? static_cast<char>('0' + v) : static_cast<char>('a' + v - 10));
  }
}

void krel_random::readable_name_chars(krel_string_buffer& buffer, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t x = next();
    // Scales the top 16 bits to 0..35, that is, ten digits and 26 letters.
    int v = static_cast<int>(((x >> 16) * 36u) >> 16);
    if (v < 10) {
      buffer.append_char(static_cast<char>('0' + v));
      continue;
    }
    char letter = static_cast<char>('a' + v - 10);
    // Letters easily misread in a generated name are moved on one place.
    if (letter == 'h' || letter == 'j' || letter == 's') ++letter;
    buffer.append_char(letter);
  }
}

// For each byte, a linear congruential sequence started from that byte XORs a different value into
// each of the eight state words. Eight calls to next then spread the change through the state and
// the carry.
void krel_random::stir(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t s = bytes[i];
    for (int w = 0; w < 8; ++w) {
      s = s * 1664525u + 1013904223u;
      current_.state[w] ^= s;
    }
    for (int step = 0; step < 8; ++step) next();
  }
}

krel_random& process_random() {
  // The inner static is built and stirred only on the first call. The buffer is zeroed before the
  // second reading, so the tick stir reuses no bytes of the time stir.
  static krel_random& instance = []() -> krel_random& {
    static krel_random generator;
    uint8_t bytes[16] = {};
    append_le_bytes(bytes, static_cast<uint64_t>(now_us()));
    generator.stir(bytes, 16);
    std::memset(bytes, 0, sizeof bytes);
    append_le_bytes(bytes, clock_tick_ms());
    generator.stir(bytes, 16);
    generator.save();
    return generator;
  }();
  return instance;
}

int random_range(int n) { return process_random().range(n); }
double random_unit() { return process_random().unit(); }
void random_name_chars(krel_string_buffer& buffer, int count) { process_random().name_chars(buffer, count); }
void random_readable_name_chars(krel_string_buffer& buffer, int count) {
  process_random().readable_name_chars(buffer, count);
}
uint64_t random_u64() { return process_random().next_u64(); }
