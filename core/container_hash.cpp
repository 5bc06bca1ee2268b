/*
 * Mixes bytes one at a time into a 32-bit state seeded from krel_hash_start_value, then scrambles
 * it once in finish(); pointers hash their raw bytes, and text keys hash their characters followed
 * by their length.
 */
#include "core/container_hash.h"

#include <cstring>

namespace {

inline uint32_t step(uint32_t h, uint8_t byte) {
  h += byte;
  h *= 1025u;
  h ^= h >> 6;
  return h;
}

inline uint32_t finish(uint32_t h) {
  h *= 9u;
  h ^= h >> 11;
  h *= 32769u;
  return h;
}

}  // namespace

uint32_t krel_pointer_hash(const void* pointer) {
  unsigned char bytes[sizeof pointer];
  std::memcpy(bytes, &pointer, sizeof pointer);
  // The seed is the pointer's size plus the start value, for example 8 + start on a 64-bit build.
  uint32_t h = static_cast<uint32_t>(sizeof pointer) + krel_hash_start_value;
  for (unsigned char b : bytes) h = step(h, b);
  return finish(h);
}

uint32_t krel_key_hash(const char* key) {
  uint32_t h = krel_hash_start_value;
  uint32_t length = 0;
  for (const char* p = key; *p; ++p, ++length) h = step(h, static_cast<uint8_t>(*p));
  // The length is fed in as four bytes, lowest first, so a 3-character key adds 3, 0, 0, 0.
  for (int i = 0; i < 4; ++i) h = step(h, static_cast<uint8_t>(length >> (8 * i)));
  return finish(h);
}
