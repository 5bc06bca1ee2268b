// The mixer's callback for one 1024-frame buffer with 1, 8 and 32 active playouts, reported per frame;
// the real-time budget of a buffer is 1024 / 44100 s = 23.2 ms. And the decode of a one-second clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/audio/audio_objects.h"
#include "client/audio/mixer.h"
#include "client/audio/ogg_decode.h"
#include "core/log.h"
#include "tools/soundgen/ogg_encode.h"

namespace {

// Builds interleaved 16-bit samples: every frame holds one sine value of amplitude 6000, copied
// into each channel, so 44100 frames of 2 channels give 88200 values.
std::vector<int16_t> sine_samples(int frames, int channels) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(6000 * std::sin(i * 0.0628));
    for (int c = 0; c < channels; ++c) samples.push_back(v);
  }
  return samples;
}

void BM_MixCallback(benchmark::State& state) {
  const int playouts = static_cast<int>(state.range(0));
  const int frames = krel_audio_frames_per_buffer;
  // Ten seconds of stereo at 44100 frames a second, so at 1024 frames per buffer a playout lasts
  // about 430 buffers (441000 / 1024) before it finishes and needs replacing.
  auto samples = sine_samples(44100 * 10, 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  // Byte count of the sample buffer: two bytes per int16_t value.
  const auto size = static_cast<uint32_t>(samples.size() * 2);
  krel_mixer mixer;
  mixer.set_enabled_for_test(true);
  std::vector<int16_t> out(2 * frames);
  // Collects finished playouts, then tops the active count back up to the argument. Odd indices
  // get a stereo playout and even ones a mono playout, so the mix always has both kinds. Every
  // playout is given the same bytes pointer.
  auto refill = [&] {
    mixer.collect_finished_playouts();
    for (int i = mixer.active_playout_count(); i < playouts; ++i) {
      if (i % 2) {
        mixer.add_playout(new krel_audio_playout_stereo_memory(bytes, size, nullptr));
      } else {
        mixer.add_playout(new krel_audio_playout_mono_memory(bytes, size, nullptr));
      }
    }
  };
  refill();
  for (auto _ : state) {
    mixer.mix(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    // Replacing finished playouts happens with the timer paused, so only the mix itself is
    // measured.
    if (mixer.active_playout_count() < playouts) {
      state.PauseTiming();
      refill();
      state.ResumeTiming();
    }
  }
  mixer.set_enabled_for_test(false);
  mixer.collect_finished_playouts();
  state.SetItemsProcessed(state.iterations() * frames);
  // kIsRate divides the frame count by elapsed time and kInvert takes the reciprocal, so the
  // figure is the time spent per mixed frame.
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  state.counters["budget_ms"] = 1000.0 * frames / krel_audio_sample_rate;
}
BENCHMARK(BM_MixCallback)->Arg(1)->Arg(8)->Arg(32);

void BM_DecodeOneSecond(benchmark::State& state) {
  // Sets the log's debug level to zero so logging stays out of the decode timing.
  debug_level = 0;
  const int channels = static_cast<int>(state.range(0));
  soundgen_encode_options options;
  options.channels = channels;
  // One second of sine at 44100 frames, encoded as an Ogg clip with the argument's channel count.
  auto file_bytes = soundgen_encode_ogg(sine_samples(44100, channels), options);
  char path[] = "/tmp/brindlemark-bench-ogg-XXXXXX";
  // mkstemp fills in the XXXXXX of path with a unique name and opens the file. A failed open or a
  // short write skips the benchmark.
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, file_bytes.data(), file_bytes.size()) != static_cast<ssize_t>(file_bytes.size())) {
    state.SkipWithError("cannot write the clip");
    return;
  }
  close(fd);
  for (auto _ : state) {
    krel_ogg_decode_result result;
    krel_ogg_decode_from_file_to_memory(path, 1764000, &result);
    benchmark::DoNotOptimize(result.data);
    // Each decode's buffer is freed inside the loop, so memory stays flat across iterations.
    std::free(result.data);
  }
  std::remove(path);
}
// Runs with a mono clip and a stereo clip, reported in milliseconds.
BENCHMARK(BM_DecodeOneSecond)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
