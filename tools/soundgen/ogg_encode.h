// Encodes 16-bit samples as an Ogg Vorbis file in memory (libvorbisenc). Used by the demo
// soundpack generator and by the tests, which also need files of deliberately wrong shapes.
#pragma once

#include <cstdint>
#include <vector>

struct soundgen_encode_options {
  int rate = 44100;
  int channels = 1;
  float quality = 0.3f;  // vorbis VBR quality, -0.1 to 1.0
  // When not negative, the granule position written on the last page: a file whose header
  // claims another length than it holds.
  int64_t claimed_last_granule = -1;
};

// samples are interleaved when channels > 1. Returns the file's bytes, empty on failure.
std::vector<uint8_t> soundgen_encode_ogg(const std::vector<int16_t>& samples, const soundgen_encode_options& options);
