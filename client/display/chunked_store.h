// Storage for the scrollback that grows without moving what it holds and without a heap object
// per line: a block arena for text and a chunked array for fixed-size records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/pool.h"

// An array that grows by whole blocks of block_size records; records never move.
template <typename T, size_t block_size = 65536>
class krel_chunked_array {
 public:
  T& operator[](size_t i) { return blocks_[i / block_size][i % block_size]; }
  const T& operator[](size_t i) const { return blocks_[i / block_size][i % block_size]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& back() { return (*this)[size_ - 1]; }
  void push_back(const T& value) {
    if (size_ == blocks_.size() * block_size) blocks_.push_back(std::unique_ptr<T[]>(new T[block_size]));
    (*this)[size_++] = value;
  }
  void pop_back() { --size_; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  size_t bytes_reserved() const { return blocks_.size() * block_size * sizeof(T); }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

// Text cells in fixed 262144-byte blocks. The scrollback takes its blocks from the object pool
// "class krel_textctrl_chunk" (given back on clear, reused by the next text); without a pool they
// come from the heap. A piece of text never spans two blocks, so every stored run is one
// contiguous span.
class krel_text_arena {
 public:
  static constexpr uint32_t block_bytes = 0x40000;

  struct span {
    uint32_t block;
    uint32_t offset;
  };

  explicit krel_text_arena(krel_object_pool* pool = nullptr) : pool_(pool) {}
  ~krel_text_arena() { clear(); }
  krel_text_arena(const krel_text_arena&) = delete;
  krel_text_arena& operator=(const krel_text_arena&) = delete;

  // Room for up to `wanted` bytes in the current block (a new block when it is full); returns the
  // place and sets *granted to how many bytes fit there.
  span reserve(uint32_t wanted, uint32_t* granted) {
    if (blocks_.empty() || used_ == block_bytes) {
      blocks_.push_back(pool_ ? static_cast<char*>(pool_->take()) : new char[block_bytes]);
      used_ = 0;
    }
    uint32_t room = block_bytes - used_;
    *granted = wanted < room ? wanted : room;
    span s{uint32_t(blocks_.size() - 1), used_};
    used_ += *granted;
    return s;
  }
  char* at(span s) { return blocks_[s.block] + s.offset; }
  const char* at(span s) const { return blocks_[s.block] + s.offset; }
  // True when the next reserve continues directly after s + length in the same block.
  bool continues(span s, uint32_t length) const {
    return !blocks_.empty() && s.block == blocks_.size() - 1 && s.offset + length == used_ && used_ < block_bytes;
  }
  void clear() {
    for (char* block : blocks_) {
      if (pool_) pool_->give_back(block);
      else delete[] block;
    }
    blocks_.clear();
    used_ = 0;
  }
  size_t bytes_reserved() const { return blocks_.size() * size_t(block_bytes); }
  // Gives back the first `count` blocks (never the one being filled); later spans move down by
  // `count` blocks.
  void drop_front_blocks(size_t count) {
    if (count >= blocks_.size()) return;
    for (size_t b = 0; b < count; ++b) {
      if (pool_) pool_->give_back(blocks_[b]);
      else delete[] blocks_[b];
    }
    blocks_.erase(blocks_.begin(), blocks_.begin() + long(count));
  }
  // The stored text in order: every block but the last is full, so block b holds the bytes from
  // b * block_bytes on.
  size_t block_count() const { return blocks_.size(); }
  const char* block(size_t b) const { return blocks_[b]; }
  uint32_t block_used(size_t b) const { return b + 1 == blocks_.size() ? used_ : block_bytes; }

 private:
  krel_object_pool* pool_;
  std::vector<char*> blocks_;
  uint32_t used_ = 0;
};
