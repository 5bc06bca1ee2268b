// The real output path: PortAudio on ALSA, whose default device is the "file" plugin piping into
// a paced sink, so what the mixer produced is read back sample by sample. Also: no device at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "client/audio/audio_entry.h"
#include "client/audio/audio_objects.h"
#include "client/audio/mixer.h"
#include "client/audio/ogg_decode.h"
#include "client/audio/soundpack.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio_test::ogg;
using audio_test::write_bytes;
using namespace std::chrono_literals;

template <typename Predicate>
bool wait_for(Predicate done, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class AlsaOutputTest : public audio_test::config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    capture_dir_ = std::make_unique<temp_dir>();
  }
  void start_capturing() {
    alsa_ = std::make_unique<audio_test::alsa_config>(audio_test::alsa_config::capturing(capture_dir_->path()));
    ASSERT_EQ(mixer_.start(), 1);
    ASSERT_TRUE(wait_for([this] { return !mixer_.startup_pending(); })) << "the stream never called back";
  }
  // Waits until every playout has ended, then closes the stream so the capture is complete.
  std::vector<int16_t> finish() {
    EXPECT_TRUE(wait_for([this] { return mixer_.active_playout_count() == 0; }));
    // Silence pushes the last clip through the device's buffers into the capture: a stop drops
    // whatever the file plugin has not written yet.
    std::this_thread::sleep_for(300ms);
    mixer_.stop();
    mixer_.release();
    return alsa_->captured();
  }

  std::unique_ptr<temp_dir> capture_dir_;
  std::unique_ptr<audio_test::alsa_config> alsa_;
};

size_t first_sound(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) return i;
  }
  return samples.size();
}

TEST_F(AlsaOutputTest, AClipIsHeardWithItsFades) {
  write_bytes(soundpack_path("bell.ogg"), ogg(0.25, 1));
  krel_ogg_decode_result raw;
  ASSERT_EQ(krel_ogg_decode_from_file_to_memory(soundpack_path("bell.ogg").c_str(), 1764000, &raw), krel_ogg_ok);
  auto expected = audio_test::as_samples(raw.data, raw.size);
  std::free(raw.data);
  // The fades as the format defines them: 220 values at each end of a mono clip.
  const int n = 220;
  for (int i = 0; i < n; ++i) {
    expected[i] = static_cast<int16_t>(i * expected[i] / n);
    size_t j = expected.size() - 1 - i;
    expected[j] = static_cast<int16_t>(i * expected[j] / n);
  }

  start_capturing();
  krel_soundpack& pack = sound_.soundpack();
  pack.parse_audio_tag("bell");
  auto captured = finish();

  size_t first = first_sound(captured);
  ASSERT_LT(first, captured.size()) << "nothing was heard";
  // The first values of the fade may round to zero: find where the clip starts.
  bool found = false;
  for (size_t start = first >= 2 * n ? first - 2 * n : 0; start <= first && !found; start += 2) {
    if (start + 2 * expected.size() > captured.size()) break;
    bool same = true;
    for (size_t i = 0; i < expected.size() && same; ++i) {
      same = captured[start + 2 * i] == expected[i] && captured[start + 2 * i + 1] == expected[i];
    }
    if (same) {
      found = true;
      for (size_t i = start + 2 * expected.size(); i < captured.size(); ++i) ASSERT_EQ(captured[i], 0) << i;
    }
  }
  EXPECT_TRUE(found) << "the captured output is not the faded clip";
}

TEST_F(AlsaOutputTest, OverlappingClipsSumAndSoftClip) {
  // Left +20000, right -20000, 2000 frames each: alone 17288, together 21384 (and negated).
  std::vector<uint8_t> clip;
  for (int i = 0; i < 2000; ++i) {
    for (int16_t v : {int16_t(20000), int16_t(-20000)}) {
      clip.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xff));
      clip.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  }
  start_capturing();
  mixer_.add_playout(new krel_audio_playout_stereo_memory(clip.data(), static_cast<uint32_t>(clip.size()), nullptr));
  mixer_.add_playout(new krel_audio_playout_stereo_memory(clip.data(), static_cast<uint32_t>(clip.size()), nullptr));
  auto captured = finish();
  int alone = 0, together = 0;
  for (size_t i = 0; i + 1 < captured.size(); i += 2) {
    int16_t l = captured[i], r = captured[i + 1];
    if (l == 0 && r == 0) continue;
    if (l == 17288 && r == -17288) {
      ++alone;
    } else if (l == 21384 && r == -21384) {
      ++together;
    } else {
      FAIL() << "unexpected frame " << l << "," << r << " at " << i / 2;
    }
  }
  // The two may start a buffer apart, never more.
  EXPECT_GE(together, 2000 - 1024);
  EXPECT_EQ(alone + 2 * together, 4000);
}

TEST_F(AlsaOutputTest, AFourthSimultaneousRequestIsDroppedAndTheWallBumpIsHeard) {
  write_bytes(soundpack_path("rain.ogg"), ogg(0.5, 1));
  start_capturing();
  krel_soundpack& pack = sound_.soundpack();
  log_capture log;
  debug_level = 3;
  for (int i = 0; i < 4; ++i) pack.parse_audio_tag("rain");
  krel_sound_entry* entry = pack.find_entry("soundpack/rain.ogg");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->counter.value(), 3);
  EXPECT_NE(log.text().find("too many simultaneous playouts of 'soundpack/rain.ogg'"), std::string::npos);
  int16_t clip_peak = 0;
  for (int16_t v : audio_test::as_samples(entry->data(), entry->size())) clip_peak = std::max<int16_t>(clip_peak, v);
  ASSERT_TRUE(wait_for([this] { return mixer_.active_playout_count() == 0; }));
  sound_.wall_bump();
  auto captured = finish();
  int16_t peak = 0;
  for (int16_t v : captured) peak = std::max(peak, v);
  // Three clips at most ever sounded together.
  EXPECT_LE(peak, soft_clip(3 * clip_peak));
  EXPECT_GT(peak, soft_clip(2 * clip_peak));
  // The wall bump is the last thing heard: its 660 frames exactly, in both channels.
  std::vector<int16_t> bump_wave;
  krel_audio_wall_bump reference;
  for (int16_t l = 0, r = 0; reference.get_sample(l, r);) bump_wave.push_back(l);
  size_t last = captured.size();
  while (last >= 2 && captured[last - 2] == 0) last -= 2;
  ASSERT_GE(last, 2 * bump_wave.size());
  size_t start = last - 2 * bump_wave.size();
  for (size_t i = 0; i < bump_wave.size(); ++i) {
    ASSERT_EQ(captured[start + 2 * i], bump_wave[i]) << i;
    ASSERT_EQ(captured[start + 2 * i + 1], bump_wave[i]) << i;
  }
}

TEST_F(AlsaOutputTest, StartingTwiceIsRefusedAndStopEndsEveryPlayout) {
  alsa_ = std::make_unique<audio_test::alsa_config>(audio_test::alsa_config::capturing(capture_dir_->path()));
  // Before the first callback the second start finds the startup in progress. The callback comes
  // from the library's own thread, so a second start may miss that moment: a few tries.
  bool saw_pending = false;
  for (int attempt = 0; attempt < 5 && !saw_pending; ++attempt) {
    log_capture log;
    debug_level = 1;
    ASSERT_EQ(mixer_.start(), 1);
    EXPECT_EQ(mixer_.start(), 0);
    saw_pending = log.text().find("Error in start_audio(), startup already in progress.") != std::string::npos;
    mixer_.stop();
  }
  EXPECT_TRUE(saw_pending);
  start_capturing();
  log_capture log;
  debug_level = 1;
  EXPECT_EQ(mixer_.start(), 0);
  EXPECT_NE(log.text().find("Error in start_audio(), audio already enabled."), std::string::npos) << log.text();
  std::vector<uint8_t> long_clip(44100 * 4 * 2, 1);  // two seconds
  krel_playout_counter counter;
  mixer_.add_playout(
      new krel_audio_playout_stereo_memory(long_clip.data(), static_cast<uint32_t>(long_clip.size()), &counter));
  EXPECT_EQ(counter.value(), 1);
  mixer_.stop();
  EXPECT_FALSE(mixer_.enabled());
  EXPECT_FALSE(mixer_.stream_open());
  EXPECT_EQ(counter.value(), 0);
  // On again through the user's switch, and off at exit.
  EXPECT_TRUE(sound_.set_output(true));
  EXPECT_TRUE(wait_for([this] { return !mixer_.startup_pending(); }));
  sound_.release();
  EXPECT_FALSE(mixer_.stream_open());
}

// The build's demo soundpack through the real output: the sounds of walking, a door, a fight,
// "//soundtest thunder" and a wall bump each reach the device as their decoded samples.
TEST_F(AlsaOutputTest, DemoPackSoundsReachTheDevice) {
  std::filesystem::copy(BRINDLEMARK_DEMO_SOUNDPACK, root_.path() + "/Brindlemark/soundpack",
                        std::filesystem::copy_options::recursive);
  start_capturing();
  krel_soundpack& pack = sound_.soundpack();
  std::vector<std::vector<int16_t>> expected;  // as heard: interleaved stereo
  auto play = [&](const char* name, const std::function<void(const char*)>& request) {
    request(name);
    std::string first_word(name, std::strcspn(name, " "));
    krel_sound_entry* entry = pack.get_sound_data(first_word.c_str());
    ASSERT_NE(entry, nullptr) << name;
    auto samples = audio_test::as_samples(entry->data(), entry->size());
    std::vector<int16_t> heard;
    for (int16_t v : samples) {
      heard.push_back(v);
      if (entry->channels() == 1) heard.push_back(v);
    }
    expected.push_back(heard);
    ASSERT_TRUE(wait_for([this] { return mixer_.active_playout_count() == 0; })) << name;
  };
  auto play_tag = [this](const char* name) { sound_.play_tag(system_, name); };
  play("movement/footstep", play_tag);
  play("doors/open", play_tag);
  play("combat/hit", play_tag);
  play("combat/miss", play_tag);
  play("thunder", [&pack](const char* name) { pack.parse_audio_tag(name); });  // "//soundtest thunder"
  sound_.wall_bump();
  std::vector<int16_t> bump;
  krel_audio_wall_bump reference;
  for (int16_t l = 0, r = 0; reference.get_sample(l, r);) {
    bump.push_back(l);
    bump.push_back(r);
  }
  expected.push_back(bump);
  auto captured = finish();

  size_t from = 0;
  for (size_t n = 0; n < expected.size(); ++n) {
    const auto& clip = expected[n];
    size_t found = captured.size();
    for (size_t p = from; p + clip.size() <= captured.size() && found == captured.size(); p += 2) {
      if (captured[p] != clip[0] || captured[p + 1] != clip[1]) continue;
      if (std::equal(clip.begin(), clip.end(), captured.begin() + static_cast<long>(p))) found = p;
    }
    ASSERT_LT(found, captured.size()) << "sound " << n << " was not heard in order";
    from = found + clip.size();
  }
}

// No sound card: start fails with the notices, the switch is turned off, sounds are dropped.
TEST_F(AlsaOutputTest, WithoutADeviceTheClientGoesOnSilently) {
  auto alsa = audio_test::alsa_config::without_device(capture_dir_->path());
  write_bytes(soundpack_path("bell.ogg"), ogg(0.1, 1));
  log_capture log;
  debug_level = 2;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(sound_.start_after_boot(system_), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  std::string text = log.text();
  EXPECT_TRUE(text.find("krel_client_audio_playout.softfail Warning in start_audio_internal() - no device "
                        "available.") != std::string::npos ||
              text.find("krel_client_audio_playout.sanity Error in start_audio_internal(), 'unable to open "
                        "stream'") != std::string::npos)
      << text;
  EXPECT_NE(text.find("Warning in krel_mw::delayed_initialization() - unable to open audio path.  Disabling in "
                      "config.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(system_.get_system_audio_enable(), 0);
  EXPECT_FALSE(mixer_.enabled());
  EXPECT_FALSE(mixer_.startup_pending());
  EXPECT_FALSE(mixer_.stream_open());
  // The game goes on: a sound request and a wall bump are dropped quietly.
  krel_soundpack& pack = sound_.soundpack();
  pack.parse_audio_tag("bell");
  sound_.wall_bump();
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  EXPECT_EQ(pack.find_entry("soundpack/bell.ogg")->counter.value(), 0);
  // Turning sound on by hand fails the same way and leaves it off.
  EXPECT_FALSE(sound_.set_output(true));
  EXPECT_FALSE(mixer_.enabled());
}

}  // namespace
