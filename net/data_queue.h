// A first-in first-out byte queue of chained fixed-size buffers with an optional buffer limit.
// Released buffers go to one process-wide free list shared by every thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct krel_queue_buffer {
  static constexpr int capacity = 4072;
  int32_t write_position;
  int32_t read_position;
  krel_queue_buffer* next;
  unsigned char data[capacity];
};

class krel_data_queue {
 public:
  explicit krel_data_queue(int buffer_limit = -1) : buffer_limit_(buffer_limit) {}
  ~krel_data_queue() { release_all_buffers(); }
  krel_data_queue(const krel_data_queue&) = delete;
  krel_data_queue& operator=(const krel_data_queue&) = delete;

  int write_byte(unsigned char byte);
  int write_text(const char* text);
  int write_bytes(const void* data, int length);
  int read_block(void* destination, int size);
  int bytes_available() const;
  bool is_empty() const;
  int get_remaining_space() const;  // -1 without a limit
  void clear() { release_all_buffers(); }
  void release_all_buffers();

  int buffer_count() const { return buffer_count_; }
  bool refused() const { return refused_; }
  void set_buffer_limit(int limit) { buffer_limit_ = limit; }

 private:
  bool ensure_write_buffer();

  krel_queue_buffer* head_ = nullptr;
  krel_queue_buffer* write_buffer_ = nullptr;
  int32_t buffer_limit_;
  int32_t buffer_count_ = 0;
  bool refused_ = false;
  krel_queue_buffer* tail_ = nullptr;
};

// Free-list figures for tests and diagnostics.
int data_queue_free_buffer_count();
// Replaces the allocator of new queue buffers (null restores it), so tests can refuse memory.
using krel_queue_buffer_allocator = void* (*)(size_t bytes);
void data_queue_set_allocator(krel_queue_buffer_allocator allocator);
