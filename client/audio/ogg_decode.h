// Ogg Vorbis files decoded into memory as 16-bit signed little-endian interleaved samples, within
// a caller-given size limit that is checked before anything is allocated.
#pragma once

#include <cstdint>
#include <cstdio>

enum krel_ogg_decode_code {
  krel_ogg_ok = 0,
  krel_ogg_cannot_open = 1,
  krel_ogg_bad_format = 2,
  krel_ogg_too_large = 3,
};

struct krel_ogg_decode_result {
  int rate = 0;
  int channels = 0;
  uint8_t* data = nullptr;  // malloc'ed; the caller frees it (std::free)
  long size = 0;            // bytes actually decoded
  int code = krel_ogg_cannot_open;
};

// Decodes the file at path (opened through krel_fopen) into result. maximum is the largest
// decoded size in bytes that is accepted. Returns result.code.
int krel_ogg_decode_from_file_to_memory(const char* path, long maximum, krel_ogg_decode_result* result);

// The same from an open stream, which stays open (the fuzz target and the file form share it).
int krel_ogg_decode_from_stream_to_memory(FILE* file, long maximum, krel_ogg_decode_result* result);
