// The process-wide audio output: one PortAudio stream on the default output device, 44100 Hz
// 16-bit stereo in buffers of 1024 frames, pulled from mix_callback on the library's own thread.
// Playouts are added and destroyed on the main thread; the callback only sums them and moves
// the ended ones to the finished list, so it never allocates, frees, logs or waits on the GUI.
#pragma once

#include <cstdint>

class krel_audio_object;

inline constexpr int krel_audio_sample_rate = 44100;
inline constexpr int krel_audio_frames_per_buffer = 1024;

// 1 on success, 0 on failure (the reason is a notice under subsystem 802; everything is left
// stopped). Called after boot and when the user turns sound on.
int start_audio();
// Called when the user turns sound off; also destroys every playout still sounding.
void stop_audio();
// At exit: stops and closes the stream if there is one, whatever the flags say.
void release_audio();

// Hands a playout to the mixer, which owns it from then on. With sound off it is destroyed at
// once. Also destroys the playouts that have finished since the last call.
void add_playout(krel_audio_object* object);
// Destroys finished playouts (and, with sound off, every active one). Main thread only.
void collect_finished_playouts();

enum class krel_mix_result { keep_going, complete };
// Fills frame_count interleaved stereo frames with the sum of the active playouts.
krel_mix_result mix_callback(int16_t* output, unsigned long frame_count);

// Compresses a 32-bit sum of samples into 16 bits, linear in the middle and flatter towards
// the ends, so overlapping loud clips are squeezed instead of wrapping.
int16_t soft_clip(int32_t x);

// Raises the "Error in ..." (code non-zero) or "Warning in ..." (code 0) notice under subsystem
// 802 and terminates the audio library once.
void report_audio_error(const char* function_name, const char* message, int code);

// State for tests and benchmarks.
bool audio_enabled();
bool audio_startup_pending();
bool audio_stream_open();
int active_playout_count();
int finished_playout_count();
// Lets a test or benchmark drive mix_callback without a stream (sets or clears "audio enabled").
void set_audio_enabled_for_test(bool enabled);
