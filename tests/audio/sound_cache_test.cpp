// The soundpack's cache of decoded clips: least recently played clips go first, a sounding clip
// stays, a dropped clip is decoded again when played, and the cached bytes stay within the budget
// plus whatever is sounding. The last test mixes on a thread of its own while clips are dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/audio/mixer.h"
#include "client/audio/soundpack.h"
#include "core/files.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio_test::ogg;
using audio_test::write_bytes;

constexpr uint32_t short_clip_bytes = 8820;  // 0.1 s of 44100 Hz mono

class SoundCacheTest : public audio_test::config_dir_test {
 protected:
  void SetUp() override {
    config_dir_test::SetUp();
    mixer_.set_enabled_for_test(true);
  }
  void TearDown() override {
    krel_set_file_hooks(nullptr, nullptr);
    config_dir_test::TearDown();
  }

  // A member, not a local: playouts still in the mixer at the end count down its entries'
  // counters when the fixture's tear-down collects them.
  krel_soundpack& make_pack(size_t cache_bytes) {
    pack_ = std::make_unique<krel_soundpack>(mixer_, root_.path() + "/Brindlemark", cache_bytes);
    return *pack_;
  }
  void write_clip(const std::string& name, double seconds = 0.1, int channels = 1) {
    write_bytes(soundpack_path(name + ".ogg"), ogg(seconds, channels));
  }
  krel_sound_entry* entry(const std::string& name) { return pack_->find_entry(("soundpack/" + name + ".ogg").c_str()); }
  bool cached(const std::string& name) {
    krel_sound_entry* e = entry(name);
    return e && e->clip != nullptr;
  }
  // Mixes frames on this thread; the ended playouts are collected by the next request.
  void mix(unsigned long frames) {
    std::vector<int16_t> buffer(2 * frames);
    mixer_.mix(buffer.data(), frames);
  }
  void play_to_the_end() {
    while (mixer_.active_playout_count() > 0) mix(8192);
    mixer_.collect_finished_playouts();
  }
  // Bytes of the cached clips that a playout still holds.
  size_t sounding_bytes(const std::vector<std::string>& names) {
    size_t total = 0;
    for (const auto& name : names) {
      krel_sound_entry* e = entry(name);
      if (e && e->clip && e->counter.value() > 0) total += e->size();
    }
    return total;
  }

  std::unique_ptr<krel_soundpack> pack_;
};

TEST_F(SoundCacheTest, TheLeastRecentlyPlayedClipIsDroppedFirst) {
  krel_soundpack& pack = make_pack(3 * short_clip_bytes);
  for (const char* name : {"a", "b", "c", "d", "e"}) write_clip(name);
  for (const char* name : {"a", "b", "c"}) pack.parse_audio_tag(name);
  play_to_the_end();
  EXPECT_EQ(pack.cached_bytes(), 3 * short_clip_bytes);

  pack.parse_audio_tag("a");  // now b is the oldest
  play_to_the_end();
  log_capture log;
  debug_level = 3;
  pack.parse_audio_tag("d");
  EXPECT_TRUE(cached("a"));
  EXPECT_FALSE(cached("b"));
  EXPECT_TRUE(cached("c"));
  EXPECT_TRUE(cached("d"));
  EXPECT_EQ(entry("b")->state, krel_sound_state::not_loaded);
  EXPECT_NE(log.text().find("krel_soundpack::trim_cache() - dropping decoded sound 'soundpack/b.ogg' (8820 bytes)"),
            std::string::npos)
      << log.text();
  play_to_the_end();
  pack.parse_audio_tag("e");
  EXPECT_FALSE(cached("c"));
  EXPECT_TRUE(cached("a") && cached("d") && cached("e"));
  EXPECT_EQ(pack.cached_bytes(), 3 * short_clip_bytes);
  // Only the samples are let go: the names stay known.
  EXPECT_EQ(pack.entry_count(), 5);
}

TEST_F(SoundCacheTest, ASoundingClipStaysWhileYoungerSilentOnesGo) {
  krel_soundpack& pack = make_pack(4 * short_clip_bytes);
  write_clip("long", 0.3);  // three short clips' worth, 13230 frames
  for (const char* name : {"b", "c", "d", "e"}) write_clip(name);

  pack.parse_audio_tag("long");
  pack.parse_audio_tag("b");
  pack.parse_audio_tag("c");
  // Five clips' worth, all sounding: over the budget, and nothing may go.
  EXPECT_EQ(pack.cached_bytes(), 5 * short_clip_bytes);
  EXPECT_TRUE(cached("long") && cached("b") && cached("c"));

  mix(8192);  // b and c end; the long clip is still sounding
  pack.parse_audio_tag("d");
  EXPECT_TRUE(cached("long")) << "the oldest clip is sounding";
  EXPECT_FALSE(cached("b"));
  EXPECT_FALSE(cached("c"));
  EXPECT_TRUE(cached("d"));
  EXPECT_EQ(pack.cached_bytes(), 4 * short_clip_bytes);

  play_to_the_end();
  pack.parse_audio_tag("e");
  EXPECT_FALSE(cached("long")) << "once silent it is the oldest again";
  EXPECT_TRUE(cached("d") && cached("e"));
}

TEST_F(SoundCacheTest, ADroppedClipIsDecodedAgainWhenPlayed) {
  static std::map<std::string, int>* opens = new std::map<std::string, int>;
  opens->clear();
  krel_set_file_hooks(
      [](const char* path, const char* mode) -> FILE* {
        ++(*opens)[std::filesystem::path(path).filename().string() +
                   (std::string(path).find("/custom/") != std::string::npos ? " custom" : "")];
        return std::fopen(path, mode);
      },
      nullptr);
  krel_soundpack& pack = make_pack(2 * short_clip_bytes);
  write_clip("a");
  write_clip("b");
  write_clip("c");
  write_bytes(soundpack_path("weather/rain.ogg"), ogg(0.05, 2));  // 8820 bytes as well
  write_bytes(soundpack_path("custom/rain.ogg"), ogg(0.1, 1));

  pack.parse_audio_tag("a");
  play_to_the_end();
  const std::vector<uint8_t> first(entry("a")->data(), entry("a")->data() + entry("a")->size());
  const int opened_once = (*opens)["a.ogg"];
  pack.parse_audio_tag("a");
  EXPECT_EQ((*opens)["a.ogg"], opened_once) << "a cached clip opens no file";
  play_to_the_end();

  pack.parse_audio_tag("b");
  pack.parse_audio_tag("c");
  play_to_the_end();
  ASSERT_FALSE(cached("a"));
  log_capture log;
  debug_level = 3;
  pack.parse_audio_tag("a");
  EXPECT_GT((*opens)["a.ogg"], opened_once);
  EXPECT_NE(log.text().find("loaded sound 'soundpack/a.ogg'"), std::string::npos) << log.text();
  ASSERT_TRUE(cached("a"));
  EXPECT_EQ(entry("a")->state, krel_sound_state::loaded);
  EXPECT_EQ(std::vector<uint8_t>(entry("a")->data(), entry("a")->data() + entry("a")->size()), first);
  EXPECT_EQ(mixer_.active_playout_count(), 1);
  play_to_the_end();

  // A custom clip comes back from the custom folder, as on its first request.
  pack.parse_audio_tag("weather/rain");
  EXPECT_EQ(pack.find_entry("soundpack/weather/rain.ogg")->state, krel_sound_state::loaded_custom);
  play_to_the_end();
  pack.parse_audio_tag("b");
  pack.parse_audio_tag("c");
  play_to_the_end();
  krel_sound_entry* rain = pack.find_entry("soundpack/weather/rain.ogg");
  ASSERT_EQ(rain->clip, nullptr);
  const int custom_opens = (*opens)["rain.ogg custom"];
  pack.parse_audio_tag("weather/rain");
  EXPECT_GT((*opens)["rain.ogg custom"], custom_opens);
  EXPECT_EQ(rain->state, krel_sound_state::loaded_custom);
  EXPECT_EQ(rain->channels(), 1);
}

// A fixed random walk of requests between partial mixes: after every request the cached bytes
// are within the budget plus the clips that are sounding.
TEST_F(SoundCacheTest, CachedBytesStayWithinTheBudgetPlusTheSoundingClips) {
  const size_t budget = 5 * short_clip_bytes;
  krel_soundpack& pack = make_pack(budget);
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("clip" + std::to_string(i));
    write_clip(names.back(), 0.05 + 0.05 * (i % 5), 1 + i % 2);
  }
  std::mt19937 random(20261213);
  size_t most = 0;
  for (int step = 0; step < 400; ++step) {
    pack.parse_audio_tag(names[random() % names.size()].c_str());
    const size_t cached = pack.cached_bytes();
    ASSERT_LE(cached, budget + sounding_bytes(names)) << "step " << step;
    most = std::max(most, cached);
    mix(random() % 6000);
  }
  EXPECT_GT(most, budget / 2);
  // Once nothing sounds, the next request brings the cache back within the budget.
  play_to_the_end();
  pack.parse_audio_tag("clip0");
  play_to_the_end();
  ASSERT_NE(pack.get_sound_data("clip1"), nullptr);
  EXPECT_LE(pack.cached_bytes(), budget);
}

// The audio callback runs on its own thread while the main thread plays and drops clips: the
// samples a playout reads must outlive the cache's hold on them (a sanitizer pass sees any read
// of freed samples or any unguarded sharing).
TEST_F(SoundCacheTest, ClipsDroppedWhileTheCallbackMixesThemAreNotFreedUnderIt) {
  const size_t budget = 3 * short_clip_bytes;
  krel_soundpack& pack = make_pack(budget);
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("t" + std::to_string(i));
    write_clip(names.back(), 0.05 + 0.02 * i, 1 + i % 2);
  }
  const size_t largest = static_cast<size_t>(44100 * (0.05 + 0.02 * 9)) * 4 + 64;  // t9, stereo

  std::atomic<bool> stop{false};
  std::atomic<long> callbacks{0};
  std::thread audio([&] {
    std::vector<int16_t> buffer(2 * 256);
    while (!stop) {
      mixer_.mix(buffer.data(), 256);
      ++callbacks;
      std::this_thread::yield();
    }
  });
  std::mt19937 random(7);
  for (int step = 0; step < 300; ++step) {
    mixer_.collect_finished_playouts();
    const size_t sounding_before = sounding_bytes(names);
    pack.parse_audio_tag(names[random() % names.size()].c_str());
    // Playouts may end on the other thread meanwhile, so the bound uses what sounded before the
    // request plus the clip it asked for.
    ASSERT_LE(pack.cached_bytes(), budget + sounding_before + largest) << "step " << step;
    if (step % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Wait (with a deadline) until the callback has taken every playout to its end.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (mixer_.active_playout_count() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  audio.join();
  EXPECT_EQ(mixer_.active_playout_count(), 0);
  EXPECT_GT(callbacks.load(), 0);
  mixer_.collect_finished_playouts();
  pack.parse_audio_tag("t0");
  EXPECT_LE(pack.cached_bytes(), budget + sounding_bytes(names));
}

}  // namespace
