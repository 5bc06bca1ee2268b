// The demo soundpack's effects, synthesised from noise and sine partials: no recorded audio, so
// the pack is ours to ship and to serve. Every effect is 44100 Hz and deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct soundgen_clip {
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when stereo
};

struct soundgen_effect {
  const char* path;  // inside the soundpack folder, without ".ogg"
  soundgen_clip (*make)();
};

// Every file of the demo pack: the names the demo server sends (in folders, as "weather/thunder")
// and the nine effects under their plain names for "//soundtest NAME" ("thunder", "bell"...).
const std::vector<soundgen_effect>& soundgen_effects();
