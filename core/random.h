// The seeded pseudo-random generator: a lag-8 multiply-with-carry generator. One process-wide
// instance is stirred from the clock at first use; private instances give repeatable sequences
// and can be reset to the state they were saved in. Not locked, and not for secrets.
#pragma once

#include <cstdint>

class krel_string_buffer;

class krel_random {
 public:
  struct state_words {
    uint32_t index = 0;  // 0..7, the lag position
    uint32_t state[8] = {};
    uint32_t carry = 0;  // 30 bits
  };

  // Starts from the built-in state.
  krel_random();
  // Starts from the built-in state stirred with the bytes of the seed; the result is saved.
  explicit krel_random(uint64_t seed);

  // One generator step; returns the new state word.
  uint32_t next();
  // Two steps, the first in the high half.
  uint64_t next_u64();

  // 1..n (n up to 10000 uses one step, larger n two).
  int range(int n);
  // [0, 1).
  double unit();
  // count characters from "0"-"9" and "a"-"v".
  void name_chars(krel_string_buffer& buffer, int count);
  // count characters from "0"-"9" and "a"-"z", with "h", "j" and "s" moved on to "i", "k", "t".
  void readable_name_chars(krel_string_buffer& buffer, int count);

  // Mixes bytes into the state: per byte a short linear congruential run into the words, then
  // eight generator steps.
  void stir(const uint8_t* bytes, int count);

  void save() { saved_ = current_; }
  void reset() { current_ = saved_; }
  const state_words& state() const { return current_; }
  void set_state(const state_words& words);

 private:
  state_words current_;
  state_words saved_;
};

// The process-wide instance (stirred from now_us() and the tick counter at first use).
krel_random& process_random();

int random_range(int n);
double random_unit();
void random_name_chars(krel_string_buffer& buffer, int count);
void random_readable_name_chars(krel_string_buffer& buffer, int count);
uint64_t random_u64();
