/*
 * Checks krel_random, a multiply-with-carry generator over eight 32-bit words plus a carry and an
 * index: its step against an independent recomputation, save and reset, the bounds and formulas of
 * range, character mapping at bucket edges, the half-open range of unit and the stirred
 * process-wide instance. set_next_output inverts one step, so a test can force any chosen next
 * output and hit exact edges.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/random.h"
#include "core/string_buffer.h"

namespace {

// The step written out independently: t = 809430660 * word + carry, low half stored, high half
// (30 bits) carried.
TEST(RandomGenerator, StepFollowsMultiplyWithCarry) {
  krel_random generator;
  krel_random::state_words words;
  for (int i = 0; i < 8; ++i) words.state[i] = 0x01000193u * (i + 1);
  words.carry = 12345;
  words.index = 6;
  generator.set_state(words);

  uint64_t carry = 12345;
  uint32_t state[8];
  std::memcpy(state, words.state, sizeof state);
  unsigned index = 6;
  for (int step = 0; step < 20; ++step) {
    // The product of 809430660 and a 32-bit word plus the carry fits in 64 bits; the low half
    // becomes the new word and the output, and the high half, masked to 30 bits, becomes the
    // carry.
    uint64_t t = 809430660ull * state[index] + carry;
    state[index] = static_cast<uint32_t>(t);
    carry = (t >> 32) & 0x3FFFFFFF;
    uint32_t expected = state[index];
    index = (index + 1) % 8;
    ASSERT_EQ(generator.next(), expected) << "step " << step;
  }
  // After 20 steps from index 6 the index is (6 + 20) % 8 = 2, and the generator must agree.
  EXPECT_EQ(generator.state().index, index);
}

TEST(RandomGenerator, ResetRepeatsTheSequenceFromTheSavedState) {
  krel_random generator(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 50; ++i) first.push_back(generator.next());
  // reset goes back to the state in place at construction, so the same 50 values repeat.
  generator.reset();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(generator.next(), first[i]) << i;

  // Saving mid-way moves the reset point.
  generator.reset();
  for (int i = 0; i < 10; ++i) generator.next();
  // save moves the reset point to after the tenth value, so the value after a reset is first[10].
  generator.save();
  uint32_t eleventh = generator.next();
  generator.next();
  generator.reset();
  EXPECT_EQ(generator.next(), eleventh);
  EXPECT_EQ(eleventh, first[10]);

  krel_random same_seed(42), other_seed(43);
  EXPECT_EQ(same_seed.next(), first[0]);
  EXPECT_NE(other_seed.next(), first[0]);
}

TEST(RandomGenerator, RangeStaysWithinOneToN) {
  krel_random generator(7);
  struct case_row {
    int n;
    int draws;
  };
  // n = 1 can only give 1, n = 3 must show all three values within 3000 draws, and the larger n,
  // up to 2147483647, only need to stay within 1..n.
  for (case_row row : {case_row{1, 200}, {3, 3000}, {10000, 3000}, {10001, 3000}, {2147483647, 3000}}) {
    std::set<int> seen;
    for (int i = 0; i < row.draws; ++i) {
      int value = generator.range(row.n);
      ASSERT_GE(value, 1) << "n=" << row.n;
      ASSERT_LE(value, row.n) << "n=" << row.n;
      seen.insert(value);
    }
    if (row.n <= 3) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(row.n)) << "every value turns up";
    }
  }
}

TEST(RandomGenerator, RangeUsesTheHighHalfOfTheStep) {
  krel_random a(9), b(9);
  uint32_t x = b.next();
  // For a small n such as 6 one step is used: the top 16 bits are scaled, e.g. x >> 16 = 32768
  // gives 6 * 32768 / 65536 + 1 = 4.
  EXPECT_EQ(a.range(6), static_cast<int>(6ull * (x >> 16) / 65536 + 1));
  uint32_t x2 = b.next(), y2 = b.next();
  // For n = 100000 two steps are used: the top half of the first, XORed with the second, is
  // multiplied by n and the high 32 bits plus 1 are taken.
  EXPECT_EQ(a.range(100000), static_cast<int>(1 + (uint64_t((x2 >> 16) ^ y2) * 100000ull >> 32)));
}

// Arranges the state so the next step outputs exactly target: with carry c (0..3) the word w
// must satisfy 809430660 * w + c = target (mod 2^32), and 809430660 = 4 * an odd number.
void set_next_output(krel_random& generator, uint32_t target) {
  // 809430660 = 4 × 202357665, and the odd factor has an inverse modulo 2^32. Newton's step
  // inverse *= 2 - odd * inverse doubles the correct low bits each time: 3, 6, 12, 24, 48, so five
  // steps cover 32 bits.
  const uint32_t odd = 809430660u / 4;
  uint32_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  krel_random::state_words words = generator.state();
  // Taking c = target & 3 makes target - c a multiple of 4, so w = inverse × (target - c) / 4,
  // kept to 30 bits, gives 4 × odd × w + c ≡ target (mod 2^32).
  uint32_t c = target & 3;
  words.carry = c;
  words.state[words.index] = (inverse * ((target - c) >> 2)) & 0x3FFFFFFFu;
  generator.set_state(words);
}

TEST(RandomGenerator, NameCharacterBoundaries) {
  struct case_row {
    uint32_t output;
    char expected;
  };
  // The rows fit the top 5 bits choosing among 32 characters: 0x4FFFFFFF >> 27 = 9 gives '9',
  // 0x50000000 >> 27 = 10 gives 'a', and 0xFFFFFFFF >> 27 = 31 gives 'v'.
  for (case_row row : {case_row{0x00000000u, '0'}, {0x4FFFFFFFu, '9'}, {0x50000000u, 'a'}, {0xFFFFFFFFu, 'v'}}) {
    krel_random generator;
    set_next_output(generator, row.output);
    krel_string_buffer out;
    generator.name_chars(out, 1);
    EXPECT_EQ(out.text()[0], row.expected) << std::hex << row.output;
  }
  // output_for(v) puts ceil(v × 65536 / 36) in the top 16 bits, the smallest value whose index
  // floor(h × 36 / 65536) is exactly v; e.g. v = 10 gives h = 18205, and 18205 × 36 / 65536 =
  // 10.0003, so 10. Rows 17 and 18 both give 'i', so two indices can share a character.
  auto output_for = [](uint32_t v) { return ((v * 65536u + 35u) / 36u) << 16; };
  for (case_row row : {case_row{output_for(0), '0'}, {output_for(9), '9'}, {output_for(10), 'a'},
                       {output_for(17), 'i'}, {output_for(18), 'i'}, {output_for(19), 'k'},
                       {output_for(28), 't'}, {output_for(35), 'z'}}) {
    krel_random generator;
    set_next_output(generator, row.output);
    krel_string_buffer out;
    generator.readable_name_chars(out, 1);
    EXPECT_EQ(out.text()[0], row.expected) << std::hex << row.output;
  }
}

TEST(RandomGenerator, UnitIsHalfOpen) {
  krel_random generator;
  // The largest output gives 2147483647 / 2^31 and an output of 1 gives 0, which fits unit
  // dropping the lowest bit and dividing by 2^31, never reaching 1.
  set_next_output(generator, 0xFFFFFFFFu);  // the largest output
  double top = generator.unit();
  EXPECT_LT(top, 1.0);
  EXPECT_DOUBLE_EQ(top, 2147483647.0 / 2147483648.0);
  set_next_output(generator, 1u);
  EXPECT_EQ(generator.unit(), 0.0);
}

TEST(RandomGenerator, ProcessInstanceIsStirredAndUsable) {
  krel_random built_in;
  krel_random& shared = process_random();
  // Stirred from the clock, so it no longer starts where the built-in state does.
  EXPECT_NE(std::memcmp(shared.state().state, built_in.state().state, sizeof built_in.state().state), 0);
  int value = random_range(6);
  EXPECT_GE(value, 1);
  EXPECT_LE(value, 6);
  double unit = random_unit();
  EXPECT_GE(unit, 0.0);
  EXPECT_LT(unit, 1.0);
  EXPECT_NE(random_u64(), random_u64());
  krel_string_buffer name;
  random_name_chars(name, 8);
  random_readable_name_chars(name, 8);
  // Both calls append to the same buffer, 8 + 8 = 16 characters.
  EXPECT_EQ(name.length(), 16);
}

}  // namespace
