// A first-in first-out byte queue for the frame layers: appends at the back, reads from the
// front, and keeps its storage contiguous so a header or a whole block is read with one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class krel_rpc_byte_queue {
 public:
  size_t size() const { return data_.size() - head_; }
  bool empty() const { return size() == 0; }

  void append(const void* bytes, size_t count) {
    if (count == 0) return;
    compact_if_worthwhile(count);
    const auto* p = static_cast<const uint8_t*>(bytes);
    data_.insert(data_.end(), p, p + count);
  }

  // Copies up to count bytes from the front without removing them; returns how many.
  size_t peek(void* out, size_t count) const {
    size_t n = count < size() ? count : size();
    if (n) std::memcpy(out, data_.data() + head_, n);
    return n;
  }

  // Moves up to count bytes from the front into out; returns how many.
  size_t read(void* out, size_t count) {
    size_t n = peek(out, count);
    consume(n);
    return n;
  }

  void consume(size_t count) {
    head_ += count < size() ? count : size();
    if (head_ == data_.size()) clear_keep_capacity();
  }

  const uint8_t* front() const { return data_.data() + head_; }

  void clear() {
    std::vector<uint8_t>().swap(data_);
    head_ = 0;
  }

 private:
  void clear_keep_capacity() {
    data_.clear();
    head_ = 0;
  }
  // Drops the consumed front once it is at least half the storage, so memory stays bounded
  // by twice the unread bytes and the move costs amortised constant time per byte.
  void compact_if_worthwhile(size_t incoming) {
    if (head_ == 0) return;
    if (head_ >= data_.size() / 2 || data_.size() + incoming > data_.capacity()) {
      data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  std::vector<uint8_t> data_;
  size_t head_ = 0;
};
