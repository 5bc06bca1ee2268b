// Storage for the scrollback that grows without moving what it holds and without a heap object
// per line: a block arena for text and a chunked array for fixed-size records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

// Text cells taken from fixed 262144-byte blocks (the "class krel_textctrl_chunk" pool). A piece
// of text never spans two blocks, so every stored run is one contiguous span.
class krel_text_arena {
 public:
  static constexpr uint32_t block_bytes = 0x40000;

  struct span {
    uint32_t block;
    uint32_t offset;
  };

  // Room for up to `wanted` bytes in the current block (a new block when it is full); returns the
  // place and sets *granted to how many bytes fit there.
  span reserve(uint32_t wanted, uint32_t* granted) {
    if (blocks_.empty() || used_ == block_bytes) {
      blocks_.push_back(std::unique_ptr<char[]>(new char[block_bytes]));
      used_ = 0;
    }
    uint32_t room = block_bytes - used_;
    *granted = wanted < room ? wanted : room;
    span s{uint32_t(blocks_.size() - 1), used_};
    used_ += *granted;
    return s;
  }
  char* at(span s) { return blocks_[s.block].get() + s.offset; }
  const char* at(span s) const { return blocks_[s.block].get() + s.offset; }
  // True when the next reserve continues directly after s + length in the same block.
  bool continues(span s, uint32_t length) const {
    return !blocks_.empty() && s.block == blocks_.size() - 1 && s.offset + length == used_ && used_ < block_bytes;
  }
  void clear() {
    blocks_.clear();
    used_ = 0;
  }
  size_t bytes_reserved() const { return blocks_.size() * size_t(block_bytes); }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  uint32_t used_ = 0;
};
