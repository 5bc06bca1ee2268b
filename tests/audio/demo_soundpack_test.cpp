// The demo soundpack the build generates: every effect is a file the soundpack accepts, and the
// names the demo server sends and "//soundtest" tries are all there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "client/audio/ogg_decode.h"
#include "client/audio/soundpack.h"
#include "core/log.h"
#include "tools/soundgen/effects.h"
#include "tools/soundgen/ogg_encode.h"

namespace {

// Each generated effect is encoded with only its channel count set, then decoded back from memory
// under the soundpack's own size limit. It must come out at 44100 Hz, mono or stereo, with exactly
// two bytes per interleaved sample it was made from. Its path goes into a set for the name check
// below.
TEST(DemoSoundpack, EveryEffectIsAUsableClip) {
  debug_level = 1;
  std::set<std::string> names;
  for (const auto& effect : soundgen_effects()) {
    names.insert(effect.path);
    soundgen_clip clip = effect.make();
    soundgen_encode_options options;
    options.channels = clip.channels;
    auto bytes = soundgen_encode_ogg(clip.samples, options);
    ASSERT_FALSE(bytes.empty()) << effect.path;
    // fmemopen serves the encoded bytes as a stream, so no file is written.
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    krel_ogg_decode_result result;
    EXPECT_EQ(krel_ogg_decode_from_stream_to_memory(file, krel_soundpack::max_decoded_bytes, &result), krel_ogg_ok)
        << effect.path;
    std::fclose(file);
    EXPECT_EQ(result.rate, 44100) << effect.path;
    EXPECT_TRUE(result.channels == 1 || result.channels == 2) << effect.path;
    EXPECT_EQ(result.size, static_cast<long>(clip.samples.size() * 2)) << effect.path;
    std::free(result.data);
  }
  // Both the category paths and the short bare names must be among the effects' paths.
  for (const char* name : {"movement/footstep", "doors/open", "doors/close", "combat/start", "combat/hit",
                           "combat/miss", "combat/death", "magic/heal", "magic/recall", "events/levelup",
                           "weather/thunder", "weather/rain", "weather/birds", "town/bell", "footstep", "door",
                           "hit", "miss", "spell", "levelup", "thunder", "rain", "bell"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

}  // namespace
