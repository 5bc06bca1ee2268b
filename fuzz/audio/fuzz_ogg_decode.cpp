// Arbitrary bytes as a sound file, decoded from memory with the soundpack's limit: whatever the
// bytes claim, the result stays within the limit and a failure leaves no data behind. Each input
// is decoded as it is and once more with its Ogg page checksums made right, so mutations get past
// the page layer into the Vorbis headers and audio packets.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/audio/ogg_decode.h"
#include "client/audio/soundpack.h"
#include "core/log.h"

namespace {

uint32_t ogg_crc(const uint8_t* data, size_t size, uint32_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Rewrites the checksum of every whole page found at a capture pattern.
void fix_page_checksums(std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at + 27 <= bytes.size()) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
      ++at;
      continue;
    }
    size_t segments = bytes[at + 26];
    size_t header = 27 + segments;
    if (at + header > bytes.size()) break;
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
    if (at + header + body > bytes.size()) break;
    std::memset(&bytes[at + 22], 0, 4);
    uint32_t crc = ogg_crc(&bytes[at], header + body, 0);
    for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    at += header + body;
  }
}

void decode(const uint8_t* data, size_t size) {
  static uint8_t empty = 0;
  FILE* file = fmemopen(size ? const_cast<uint8_t*>(data) : &empty, size ? size : 1, "rb");
  if (!file) return;
  if (size == 0) std::fgetc(file);  // an empty stream: fmemopen refuses a zero-length buffer
  krel_ogg_decode_result result;
  int code = krel_ogg_decode_from_stream_to_memory(file, krel_soundpack::max_decoded_bytes, &result);
  std::fclose(file);
  if (code != result.code) std::abort();
  if (code == krel_ogg_ok) {
    if (result.size < 0 || result.size > krel_soundpack::max_decoded_bytes) std::abort();
    if (result.size > 0 && !result.data) std::abort();
    // Touch every byte, so a short buffer shows under the sanitizers.
    unsigned sum = 0;
    for (long i = 0; i < result.size; ++i) sum += result.data[i];
    (void)sum;
    if (result.channels > 0) krel_apply_fades(result.data, result.size, result.channels, result.rate);
  } else if (result.data || result.size) {
    std::abort();
  }
  std::free(result.data);
}

}  // namespace

// libvorbisfile itself keeps 8 bytes of some streams it refuses as "not Vorbis" (a plain
// ov_open_callbacks of such a file shows it); our wrapper frees everything it is given.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debug_level = 0;
  decode(data, size);
  std::vector<uint8_t> fixed(data, data + size);
  fix_page_checksums(fixed);
  if (size && std::memcmp(fixed.data(), data, size) != 0) decode(fixed.data(), fixed.size());
  return 0;
}
