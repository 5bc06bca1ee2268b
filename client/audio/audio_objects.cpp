/*
 * Implements the playouts the mixer sums: memory playouts that read 16-bit little-endian clips,
 * with mono copied to both channels or stereo taken as interleaved pairs, and a generated
 * triangle-wave thud. A memory playout increments its optional counter when built and decrements
 * it when destroyed, so the counter holds the number of live ones.
 */
#include "client/audio/audio_objects.h"

#include <cstdlib>
#include <utility>

krel_decoded_clip::~krel_decoded_clip() { std::free(data); }

void krel_playout_counter::increment() {
  krel_mutex_lock lock(mutex_);
  ++count_;
}

void krel_playout_counter::decrement() {
  krel_mutex_lock lock(mutex_);
  --count_;
}

int krel_playout_counter::value() {
  krel_mutex_lock lock(mutex_);
  return count_;
}

krel_audio_playout_memory::krel_audio_playout_memory(const uint8_t* data, uint32_t size,
                                                     krel_playout_counter* counter)
    : data_(data), size_(data ? size : 0), counter_(counter) {
  if (counter_) counter_->increment();
}

krel_audio_playout_memory::krel_audio_playout_memory(std::shared_ptr<const krel_decoded_clip> clip,
                                                     krel_playout_counter* counter)
    : krel_audio_playout_memory(clip ? clip->data : nullptr, clip ? clip->size : 0, counter) {
  // Set after delegating, which only borrows the bytes; clip_ keeps them allocated while this
  // playout lives.
  clip_ = std::move(clip);
}

krel_audio_playout_memory::~krel_audio_playout_memory() {
  if (counter_) counter_->decrement();
}

krel_audio_playout_mono_memory::krel_audio_playout_mono_memory(const uint8_t* data, uint32_t size,
                                                               krel_playout_counter* counter)
    : krel_audio_playout_memory(data, size, counter) {}

krel_audio_playout_mono_memory::krel_audio_playout_mono_memory(std::shared_ptr<const krel_decoded_clip> clip,
                                                               krel_playout_counter* counter)
    : krel_audio_playout_memory(std::move(clip), counter) {}

bool krel_audio_playout_mono_memory::get_sample(int16_t& left, int16_t& right) {
  // Written as a subtraction so a size near the 32-bit limit cannot wrap the test.
  if (size_ < 2 || position_ >= size_ - 1) return false;
  left = right = sample_at(position_);
  position_ += 2;
  return true;
}

krel_audio_playout_stereo_memory::krel_audio_playout_stereo_memory(const uint8_t* data, uint32_t size,
                                                                   krel_playout_counter* counter)
    : krel_audio_playout_memory(data, size, counter) {}

krel_audio_playout_stereo_memory::krel_audio_playout_stereo_memory(std::shared_ptr<const krel_decoded_clip> clip,
                                                                   krel_playout_counter* counter)
    : krel_audio_playout_memory(std::move(clip), counter) {}

bool krel_audio_playout_stereo_memory::get_sample(int16_t& left, int16_t& right) {
  // Example: size 10 plays frames at 0 and 4, then stops at 8 since 8 >= 7, dropping the two
  // trailing bytes.
  if (size_ < 4 || position_ >= size_ - 3) return false;
  left = sample_at(position_);
  right = sample_at(position_ + 2);
  position_ += 4;
  return true;
}

bool krel_audio_wall_bump::get_sample(int16_t& left, int16_t& right) {
  value_ = static_cast<int16_t>(value_ + step_);
  // Starting from 0 in steps of 74, the value first reaches 8214 after 111 calls, and then the
  // step reverses.
  if (value_ >= amplitude_limit) step_ = static_cast<int16_t>(-step_);
  if (value_ <= -amplitude_limit) step_ = static_cast<int16_t>(-step_);
  left = right = value_;
  --remaining_;
  // remaining_ starts at 661, so 660 calls return true and the 661st ends the playout.
  return remaining_ > 0;
}
