// Playout objects: what the mixer sums, one sample pair at a time. They are created on the main
// thread, handed to the mixer with krel_mixer::add_playout, read on the audio thread and destroyed
// on the main thread once they have ended.
#pragma once

#include <cstdint>
#include <memory>

#include "core/threads.h"

// The number of live playouts of one sound, so the soundpack can limit how many overlap.
class krel_playout_counter {
 public:
  void increment();
  void decrement();
  int value();

 private:
  krel_mutex mutex_;
  int count_ = 0;
};

// Decoded samples (16-bit signed little-endian, interleaved when stereo), owned jointly by the
// soundpack's cache and every playout of them: a clip the cache lets go while it still sounds is
// freed when its last playout is destroyed, which is on the main thread, never in the callback.
struct krel_decoded_clip {
  krel_decoded_clip(uint8_t* malloced_data, uint32_t size_in_bytes, int channel_count)
      : data(malloced_data), size(size_in_bytes), channels(channel_count) {}
  krel_decoded_clip(const krel_decoded_clip&) = delete;
  krel_decoded_clip& operator=(const krel_decoded_clip&) = delete;
  ~krel_decoded_clip();

  uint8_t* const data;
  const uint32_t size;  // bytes
  const int channels;
};

class krel_audio_object {
 public:
  virtual ~krel_audio_object() = default;
  // One sample pair; false once the object has ended (the values are then ignored).
  virtual bool get_sample(int16_t& left, int16_t& right) = 0;

  krel_audio_object* next = nullptr;  // link in whichever mixer list holds the object
};

// A clip in memory, 16-bit signed little-endian: either a decoded clip the playout shares, or
// bytes borrowed from a caller that keeps them until the playout has been destroyed.
class krel_audio_playout_memory : public krel_audio_object {
 public:
  ~krel_audio_playout_memory() override;

 protected:
  krel_audio_playout_memory(const uint8_t* data, uint32_t size, krel_playout_counter* counter);
  krel_audio_playout_memory(std::shared_ptr<const krel_decoded_clip> clip, krel_playout_counter* counter);
  int16_t sample_at(uint32_t offset) const {
    return static_cast<int16_t>(static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8)));
  }

  uint32_t position_ = 0;
  const uint8_t* data_;
  uint32_t size_;
  krel_playout_counter* counter_;
  std::shared_ptr<const krel_decoded_clip> clip_;  // keeps data_ alive; null for borrowed bytes
};

// A playout starts when it is handed to krel_mixer::add_playout (mixer.h), which owns it from
// then on: mixer.add_playout(new krel_audio_playout_mono_memory(...)) and never touch the pointer
// afterwards.
// The constructors do not register themselves, so no object is destroyed inside its constructor
// when sound is off.
class krel_audio_playout_mono_memory : public krel_audio_playout_memory {
 public:
  krel_audio_playout_mono_memory(const uint8_t* data, uint32_t size, krel_playout_counter* counter);
  krel_audio_playout_mono_memory(std::shared_ptr<const krel_decoded_clip> clip, krel_playout_counter* counter);
  bool get_sample(int16_t& left, int16_t& right) override;
};

class krel_audio_playout_stereo_memory : public krel_audio_playout_memory {
 public:
  krel_audio_playout_stereo_memory(const uint8_t* data, uint32_t size, krel_playout_counter* counter);
  krel_audio_playout_stereo_memory(std::shared_ptr<const krel_decoded_clip> clip, krel_playout_counter* counter);
  bool get_sample(int16_t& left, int16_t& right) override;
};

// The thud of walking into a wall: 660 samples of a triangle wave of about 99 Hz between +8214 and
// -8214 (15 ms). Started like the memory playouts: mixer.add_playout(new krel_audio_wall_bump).
class krel_audio_wall_bump : public krel_audio_object {
 public:
  static constexpr int total_samples = 661;
  static constexpr int16_t amplitude_limit = 8192;

  krel_audio_wall_bump() = default;
  bool get_sample(int16_t& left, int16_t& right) override;

 private:
  int remaining_ = total_samples;
  int16_t step_ = 74;
  int16_t value_ = 0;
};
