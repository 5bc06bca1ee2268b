// The mixer without a device: soft clipping, the playout objects, and the mixer's callback driven
// by the test with "audio enabled" set by hand.
#include <gtest/gtest.h>

#include <vector>

#include "client/audio/audio_objects.h"
#include "client/audio/mixer.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// One input sum for soft_clip and the 16-bit value it must give.
struct clip_case {
  int32_t sum;
  int16_t expected;
};

TEST(SoftClip, FollowsTheTableAtEveryBreakpoint) {
  // The expected values trace the curve. A sum is unchanged up to 16384. Above that the excess
  // counts a quarter up to 32768 (20000 → 16384 + 3616/4 = 17288), an eighth up to 65536, a
  // sixteenth up to 131072 and a thirty-second beyond, and the result stays at 32767 from 262144
  // on. The negative side has its own listed values.
  const clip_case cases[] = {
      {0, 0},           {16383, 16383},    {-16383, -16383},  {16384, 16384},    {20000, 17288},
      {-20000, -17288}, {32767, 20479},    {32768, 20480},    {65535, 24575},    {65536, 24576},
      {131071, 28671},  {131072, 28672},   {262143, 32767},   {262144, 32767},   {300000, 32767},
      {-16384, -16384}, {-32767, -20479},  {-32768, -20480},  {-65535, -24575},  {-65536, -24576},
      {-131071, -28671}, {-131072, -28671}, {-262143, -32766}, {-262144, -32767}, {-2000000000, -32767},
      {2000000000, 32767},
  };
  for (const auto& c : cases) EXPECT_EQ(soft_clip(c.sum), c.expected) << "sum " << c.sum;
}

// Packs values as little-endian 16-bit bytes, low byte first, the layout the memory playouts read
// back.
std::vector<uint8_t> le16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> bytes;
  for (int16_t v : values) {
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xff));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return bytes;
}

// Pulls frames until get_sample returns false and counts them; when heard is given, each frame's
// left and right values are appended in that order.
int frames_until_end(krel_audio_object& object, std::vector<int16_t>* heard = nullptr) {
  int frames = 0;
  int16_t left = 0, right = 0;
  while (object.get_sample(left, right)) {
    ++frames;
    if (heard) {
      heard->push_back(left);
      heard->push_back(right);
    }
  }
  return frames;
}

TEST(Playouts, MemoryClipsEndOnWholeSamplesOnly) {
  auto mono = le16({1000, -2000});
  struct length_case {
    int channels;
    uint32_t size;
    int frames;
  };
  // A frame needs two bytes per channel, and a trailing partial frame is never played: mono 3
  // bytes gives 1 frame, stereo 7 gives 1, stereo 3 gives 0.
  const length_case cases[] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}, {1, 3, 1}, {1, 4, 2},
                               {2, 3, 0}, {2, 4, 1}, {2, 7, 1}, {2, 8, 2}};
  // Eight filler bytes cover the largest size; only the frame count is checked here.
  std::vector<uint8_t> data(8, 0x11);
  for (const auto& c : cases) {
    if (c.channels == 1) {
      krel_audio_playout_mono_memory object(data.data(), c.size, nullptr);
      EXPECT_EQ(frames_until_end(object), c.frames) << "mono size " << c.size;
    } else {
      krel_audio_playout_stereo_memory object(data.data(), c.size, nullptr);
      EXPECT_EQ(frames_until_end(object), c.frames) << "stereo size " << c.size;
    }
  }
  std::vector<int16_t> heard;
  krel_audio_playout_mono_memory m(mono.data(), 4, nullptr);
  frames_until_end(m, &heard);
  // A mono clip sends each sample to both channels; a stereo one keeps its left-right pairs in
  // order.
  EXPECT_EQ(heard, (std::vector<int16_t>{1000, 1000, -2000, -2000}));
  auto stereo = le16({1000, -2000, 3, -4});
  heard.clear();
  krel_audio_playout_stereo_memory s(stereo.data(), 8, nullptr);
  frames_until_end(s, &heard);
  EXPECT_EQ(heard, (std::vector<int16_t>{1000, -2000, 3, -4}));
}

// The counter goes up as each playout is built and down as each is destroyed, so it tracks how
// many are alive.
TEST(Playouts, CounterCountsLivePlayouts) {
  krel_playout_counter counter;
  std::vector<uint8_t> data(4, 0);
  {
    krel_audio_playout_mono_memory a(data.data(), 4, &counter);
    krel_audio_playout_stereo_memory b(data.data(), 4, &counter);
    EXPECT_EQ(counter.value(), 2);
  }
  EXPECT_EQ(counter.value(), 0);
}

// The wave rises 74 per sample, so the 111th sample peaks at 8214 = 111 × 74. It then falls, and
// sample 444 repeats sample 0: a period of 444 samples, about 99 Hz at 44100 Hz. Both channels
// carry the same value.
TEST(Playouts, WallBumpIsA99HertzTriangleOf660Samples) {
  krel_audio_wall_bump bump;
  std::vector<int16_t> heard;
  EXPECT_EQ(frames_until_end(bump, &heard), 660);
  ASSERT_EQ(heard.size(), 1320u);
  EXPECT_EQ(heard[0], 74);
  EXPECT_EQ(heard[2], 148);
  int16_t peak = 0, trough = 0;
  for (size_t i = 0; i < heard.size(); i += 2) {
    EXPECT_EQ(heard[i], heard[i + 1]);
    peak = std::max(peak, heard[i]);
    trough = std::min(trough, heard[i]);
  }
  EXPECT_EQ(peak, 8214);
  EXPECT_EQ(trough, -8214);
  // One period: from the first sample to the next time the wave passes the same value rising.
  EXPECT_EQ(heard[2 * 444], heard[0]);
  EXPECT_EQ(heard[2 * 111], 8214 - 74);  // the turn comes after the 111th sample
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override { mixer_.set_enabled_for_test(true); }
  void TearDown() override {
    mixer_.set_enabled_for_test(false);
    mixer_.collect_finished_playouts();
  }
  // Fills the buffer with 12345 first, so any sample the mixer leaves unwritten shows, and expects
  // the stream to go on.
  std::vector<int16_t> mix(unsigned long frames) {
    std::vector<int16_t> out(frames * 2, 12345);
    EXPECT_EQ(mixer_.mix(out.data(), frames), krel_mix_result::keep_going);
    return out;
  }
  krel_mixer mixer_;
};

TEST_F(MixerTest, SumsActivePlayoutsAndSoftClipsTheSum) {
  auto a = le16({20000, -20000, 20000, -20000});
  auto b = le16({20000, -20000});
  krel_playout_counter counter;
  mixer_.add_playout(new krel_audio_playout_stereo_memory(a.data(), static_cast<uint32_t>(a.size()), &counter));
  mixer_.add_playout(new krel_audio_playout_stereo_memory(b.data(), static_cast<uint32_t>(b.size()), &counter));
  EXPECT_EQ(mixer_.active_playout_count(), 2);
  // Frame 0 sums both clips to 40000, which clips to 20480 + 7232/8 = 21384. Frame 1 has only a,
  // so 20000 → 17288. Frame 2 has nothing left and is silence.
  auto out = mix(3);
  EXPECT_EQ(out, (std::vector<int16_t>{21384, -21384, 17288, -17288, 0, 0}));
  // Both ended in the callback and wait, undestroyed, on the finished list.
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  EXPECT_EQ(mixer_.finished_playout_count(), 2);
  // Ended playouts stay alive, with their counters still counting, until collect_finished_playouts
  // destroys them.
  EXPECT_EQ(counter.value(), 2);
  mixer_.collect_finished_playouts();
  EXPECT_EQ(mixer_.finished_playout_count(), 0);
  EXPECT_EQ(counter.value(), 0);
}

TEST_F(MixerTest, EmptyMixIsSilenceAndEndsTheStreamOnceDisabled) {
  auto out = mix(4);
  EXPECT_EQ(out, std::vector<int16_t>(8, 0));
  mixer_.set_enabled_for_test(false);
  std::vector<int16_t> buffer(8);
  // Once disabled, mix reports complete, which ends the stream.
  EXPECT_EQ(mixer_.mix(buffer.data(), 4), krel_mix_result::complete);
}

TEST_F(MixerTest, AnEndedPlayoutInTheMiddleOfTheListLeavesTheOthersPlaying) {
  auto long_clip = le16({100, 100, 100, 100, 100, 100});
  auto short_clip = le16({7});
  mixer_.add_playout(
      new krel_audio_playout_mono_memory(long_clip.data(), static_cast<uint32_t>(long_clip.size()), nullptr));
  mixer_.add_playout(new krel_audio_playout_mono_memory(short_clip.data(), 2, nullptr));
  mixer_.add_playout(
      new krel_audio_playout_mono_memory(long_clip.data(), static_cast<uint32_t>(long_clip.size()), nullptr));
  auto out = mix(3);
  // The short clip in the middle adds 7 to the first frame only; the two clips around it keep
  // summing to 200 after it ends.
  EXPECT_EQ(out, (std::vector<int16_t>{207, 207, 200, 200, 200, 200}));
  EXPECT_EQ(mixer_.active_playout_count(), 2);
  EXPECT_EQ(mixer_.finished_playout_count(), 1);
}

TEST_F(MixerTest, WithSoundOffAPlayoutIsDroppedAtOnceAndItsCounterRestored) {
  mixer_.set_enabled_for_test(false);
  krel_playout_counter counter;
  std::vector<uint8_t> data(100, 1);
  // Added while disabled, the playout is destroyed at once instead of queued, so its counter is
  // already back to 0.
  mixer_.add_playout(new krel_audio_playout_mono_memory(data.data(), 100, &counter));
  EXPECT_EQ(counter.value(), 0);
  EXPECT_EQ(mixer_.active_playout_count(), 0);
}

TEST(MixerStates, StopWithoutStartOnlyLogsItsNotice) {
  krel_mixer mixer_;
  log_capture log;
  debug_level = 1;
  // Stop on a mixer that was never started changes nothing but the logged error.
  mixer_.stop();
  EXPECT_NE(log.text().find("krel_client_audio_playout.sanity Error in stop_audio(), audio not enabled."), std::string::npos)
      << log.text();
  EXPECT_FALSE(mixer_.enabled());
  mixer_.release();  // nothing to release: quiet
}

// Mixers share no lists: one sums only its own playouts, and destroying it destroys them (their
// counters come back) while the other's keep sounding.
TEST(MixerStates, EachMixerSumsAndDestroysOnlyItsOwnPlayouts) {
  auto clip = le16({100, 100, 100, 100});
  // The counters are declared before the mixers, so they outlive every playout that points at them
  // when the mixers are destroyed.
  krel_playout_counter mine;
  krel_playout_counter theirs;
  krel_mixer other;
  other.set_enabled_for_test(true);
  other.add_playout(new krel_audio_playout_mono_memory(clip.data(), static_cast<uint32_t>(clip.size()), &theirs));
  {
    krel_mixer mixer;
    mixer.set_enabled_for_test(true);
    mixer.add_playout(new krel_audio_playout_mono_memory(clip.data(), static_cast<uint32_t>(clip.size()), &mine));
    mixer.add_playout(new krel_audio_playout_mono_memory(clip.data(), static_cast<uint32_t>(clip.size()), &mine));
    std::vector<int16_t> out(2);
    mixer.mix(out.data(), 1);
    EXPECT_EQ(out, (std::vector<int16_t>{200, 200}));
    EXPECT_EQ(mine.value(), 2);
  }
  // Leaving the block destroyed the inner mixer and both its playouts, while the other mixer's
  // single playout is still active.
  EXPECT_EQ(mine.value(), 0);
  EXPECT_EQ(theirs.value(), 1);
  EXPECT_EQ(other.active_playout_count(), 1);
}

}  // namespace
