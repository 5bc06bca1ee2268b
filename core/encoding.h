// Base64 (RFC 4648) and CRC-32 (zlib/IEEE 802.3) under the library's own names.
#pragma once

#include <cstddef>
#include <cstdint>

class krel_string_buffer;

int base64_encode(krel_string_buffer& out, const void* bytes, size_t count);
// Decodes up to the first '=' or the end; characters outside the alphabet count as 0.
// Returns the byte count, or 0 when the output would exceed capacity.
int base64_decode(void* out, size_t capacity, const char* text);
uint32_t crc32(const void* bytes, size_t count);
