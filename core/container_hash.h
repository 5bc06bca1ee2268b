// Bob Jenkins' one-at-a-time hash with the library's fixed start value, for the pointer set and
// the text-keyed map.
#pragma once

#include <cstdint>

inline constexpr uint32_t krel_hash_start_value = 1564184925u;

// Hashes the bytes of the pointer value in memory order, starting from the value's size plus the
// start value (4 + start on a 32-bit build).
uint32_t krel_pointer_hash(const void* pointer);
// Hashes the key's characters, then the four bytes of its length, lowest first.
uint32_t krel_key_hash(const char* key);
