// Arbitrary bytes as a sound file, decoded from memory with the soundpack's limit: whatever the
// bytes claim, the result stays within the limit and a failure leaves no data behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "client/audio/ogg_decode.h"
#include "client/audio/soundpack.h"
#include "core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debug_level = 0;
  static uint8_t empty = 0;
  FILE* file = fmemopen(size ? const_cast<uint8_t*>(data) : &empty, size ? size : 1, "rb");
  if (!file) return 0;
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
  return 0;
}
