// The audio output: one PortAudio stream on the default output device, 44100 Hz 16-bit stereo in
// buffers of 1024 frames, pulled from mix on the library's own thread. Playouts are added and
// destroyed on the main thread; the callback only sums them and moves the ended ones to the
// finished list, so it never allocates, frees, logs or waits on the GUI.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/threads.h"

class krel_audio_object;

inline constexpr int krel_audio_sample_rate = 44100;
inline constexpr int krel_audio_frames_per_buffer = 1024;

enum class krel_mix_result { keep_going, complete };

class krel_mixer {
 public:
  krel_mixer() = default;
  krel_mixer(const krel_mixer&) = delete;
  krel_mixer& operator=(const krel_mixer&) = delete;
  ~krel_mixer() { shut_down(); }

  // Closes the stream, whatever state it is in, and destroys every playout, sounding or not;
  // the mixer stays usable. For an owner whose playouts refer to something it destroys next.
  void shut_down();

  // 1 on success, 0 on failure (the reason is a notice under subsystem 802; everything is left
  // stopped). Called after boot and when the user turns sound on.
  int start();
  // Called when the user turns sound off; also destroys every playout still sounding.
  void stop();
  // At exit: stops and closes the stream if there is one, whatever the flags say.
  void release();

  // Takes a playout, which the mixer owns from then on. With sound off it is destroyed at once.
  // Also destroys the playouts that have finished since the last call.
  void add_playout(krel_audio_object* object);
  // Destroys finished playouts (and, with sound off, every active one). Main thread only.
  void collect_finished_playouts();

  // Fills frame_count interleaved stereo frames with the sum of the active playouts.
  krel_mix_result mix(int16_t* output, unsigned long frame_count);

  // State for tests and benchmarks.
  bool enabled() const { return enabled_ != 0; }
  bool startup_pending() const { return startup_pending_ != 0; }
  bool stream_open() const { return stream_ != nullptr; }
  int active_playout_count();
  int finished_playout_count();
  // Lets a test or benchmark drive mix without a stream (sets or clears "audio enabled").
  void set_enabled_for_test(bool on) { enabled_ = on ? 1 : 0; }

 private:
  const char* open_stream(int& code);
  void stop_and_close(const char* function_name);
  void report_stream_failure(const char* function_name, const char* message, int err);
  // Raises the "Error in ..." (code non-zero) or "Warning in ..." (code 0) notice under
  // subsystem 802 and terminates the audio library once.
  void report_error(const char* function_name, const char* message, int code);
  void terminate_library();

  // Read across threads without a lock, hence atomics: the callback only ever clears the one and
  // reads the other.
  std::atomic<int> enabled_{0};
  std::atomic<int> startup_pending_{0};
  void* stream_ = nullptr;  // the PortAudio stream
  // How many Pa_Initialize calls are not yet matched by a Pa_Terminate; release ends them.
  int initialisations_ = 0;
  krel_mutex active_mutex_;
  krel_mutex finished_mutex_;
  krel_audio_object* active_list_ = nullptr;
  krel_audio_object* finished_list_ = nullptr;
};

// Compresses a 32-bit sum of samples into 16 bits, linear in the middle and flatter towards
// the ends, so overlapping loud clips are squeezed instead of wrapping.
int16_t soft_clip(int32_t x);
