/*
 * Implements the chained-buffer byte queue and the process-wide free list behind it. Writes fill
 * the current write buffer and append new ones at the tail, taken from the free list or freshly
 * allocated. Reads consume from the head and return fully drained, full buffers to the free list.
 * A partly filled last buffer stays in the chain after it is read dry, so later writes continue in
 * it. The limit counts buffers, not bytes, and refused_ records that a write stopped at that limit
 * until a buffer leaves the chain.
 */
#include "net/data_queue.h"

#include <cstdlib>
#include <cstring>
#include "core/threads.h"

#include "core/log.h"

namespace {

// The GUI thread and the updater thread both release and take buffers here.
krel_mutex free_list_mutex;
krel_queue_buffer* free_list = nullptr;
int free_count = 0;
krel_queue_buffer_allocator buffer_allocator = nullptr;

// A freed buffer is reused under the lock. Otherwise the allocation happens outside the lock,
// through the test allocator when one is set. A null result means no memory was available.
krel_queue_buffer* get_buffer() {
  {
    krel_mutex_lock lock(free_list_mutex);
    if (free_list) {
      krel_queue_buffer* buffer = free_list;
      free_list = buffer->next;
      --free_count;
      return buffer;
    }
  }
  void* memory = buffer_allocator ? buffer_allocator(sizeof(krel_queue_buffer)) : std::malloc(sizeof(krel_queue_buffer));
  return static_cast<krel_queue_buffer*>(memory);
}

// Released buffers are pushed on the front, so the most recently released is reused first. Buffers
// are kept here for reuse rather than freed.
void put_buffer(krel_queue_buffer* buffer) {
  krel_mutex_lock lock(free_list_mutex);
  buffer->next = free_list;
  free_list = buffer;
  ++free_count;
}

}  // namespace

int data_queue_free_buffer_count() {
  krel_mutex_lock lock(free_list_mutex);
  return free_count;
}

void data_queue_set_allocator(krel_queue_buffer_allocator allocator) { buffer_allocator = allocator; }

bool krel_data_queue::ensure_write_buffer() {
  if (write_buffer_) return true;
  // A limit of 0 or less means unlimited. With a limit of 2 and two buffers chained, the write is
  // refused, and refused_ stays set until a read or release removes a buffer.
  if (buffer_limit_ > 0 && buffer_count_ >= buffer_limit_) {
    refused_ = true;
    return false;
  }
  krel_queue_buffer* buffer = get_buffer();
  if (!buffer) {
    library_code_notify(
        "Error in krel_data_queue::try_create_new_buffer(), memory allocation fail in "
        "private_socket_queue_buffer::get_buffer().", krel_notice_hardfail, krel_subsystem_socket);
    return false;
  }
  buffer->write_position = 0;
  buffer->read_position = 0;
  buffer->next = nullptr;
  // An empty queue starts its chain at this buffer; otherwise the buffer is linked after the tail.
  if (tail_) {
    tail_->next = buffer;
  } else {
    head_ = buffer;
  }
  tail_ = buffer;
  write_buffer_ = buffer;
  ++buffer_count_;
  refused_ = false;
  return true;
}

int krel_data_queue::write_bytes(const void* data, int length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  int stored = 0;
  while (stored < length) {
    // A refusal or a failed allocation stops the loop and returns the bytes stored so far, so
    // callers must check for a short count.
    if (!ensure_write_buffer()) break;
    int room = krel_queue_buffer::capacity - write_buffer_->write_position;
    // Writing 5000 bytes into an empty queue stores 4072 in a first buffer, which fills and drops
    // write_buffer_. The other 928 go into a new buffer.
    int chunk = length - stored < room ? length - stored : room;
    std::memcpy(write_buffer_->data + write_buffer_->write_position, bytes + stored, static_cast<size_t>(chunk));
    write_buffer_->write_position += chunk;
    stored += chunk;
    if (write_buffer_->write_position >= krel_queue_buffer::capacity) write_buffer_ = nullptr;
  }
  return stored;
}

int krel_data_queue::write_byte(unsigned char byte) { return write_bytes(&byte, 1); }

int krel_data_queue::write_text(const char* text) {
  if (!text) return 0;
  return write_bytes(text, static_cast<int>(std::strlen(text)));
}

int krel_data_queue::read_block(void* destination, int size) {
  auto* out = static_cast<unsigned char*>(destination);
  int copied = 0;
  if (!head_) return 0;
  // An empty head with nothing behind it is the normal drained state. An empty head with more
  // buffers behind it breaks the chain's order and is reported.
  if (head_->read_position == head_->write_position) {
    if (head_->next) {
      library_code_notify("Warning in krel_data_queue::read_block(), top buffer empty in list of other buffers.", krel_notice_sanity, krel_subsystem_socket);
    }
    return 0;
  }
  while (head_ && copied < size) {
    krel_queue_buffer* buffer = head_;
    int available = buffer->write_position - buffer->read_position;
    int chunk = size - copied < available ? size - copied : available;
    std::memcpy(out + copied, buffer->data + buffer->read_position, static_cast<size_t>(chunk));
    buffer->read_position += chunk;
    copied += chunk;
    // A partly read buffer ends the read, because the caller asked for fewer bytes than it holds.
    if (buffer->read_position < buffer->write_position) break;
    if (buffer->write_position < krel_queue_buffer::capacity) {
      // The partly filled last buffer stays to take later writes.
      if (buffer->next) {
        library_code_notify("Warning in krel_data_queue::read_block(), more buffers in list than expected.", krel_notice_sanity, krel_subsystem_socket);
      }
      break;
    }
    // Only full buffers that have been drained leave the chain. That frees room under the limit,
    // so refused_ is cleared.
    head_ = buffer->next;
    if (!head_) tail_ = nullptr;
    if (write_buffer_ == buffer) write_buffer_ = nullptr;
    --buffer_count_;
    refused_ = false;
    put_buffer(buffer);
  }
  return copied;
}

int krel_data_queue::bytes_available() const {
  // This is the same sanity check as in read_block; a broken chain reports zero bytes rather than
  // a total.
  if (head_ && head_->read_position == head_->write_position && head_->next) {
    library_code_notify("Warning in krel_data_queue::read_block(), top buffer empty in list of other buffers.", krel_notice_sanity, krel_subsystem_socket);
    return 0;
  }
  int total = 0;
  for (krel_queue_buffer* buffer = head_; buffer; buffer = buffer->next) {
    total += buffer->write_position - buffer->read_position;
  }
  return total;
}

bool krel_data_queue::is_empty() const {
  return !head_ || (!head_->next && head_->read_position == head_->write_position);
}

int krel_data_queue::get_remaining_space() const {
  if (buffer_limit_ <= 0) return -1;
  int used = 0;
  // Space counts write positions, not unread bytes, because read space inside a chained buffer is
  // not reused. With limit 2 and one buffer written to 1000, remaining is 8144 - 1000 = 7144.
  for (krel_queue_buffer* buffer = head_; buffer; buffer = buffer->next) used += buffer->write_position;
  int remaining = buffer_limit_ * krel_queue_buffer::capacity - used;
  if (remaining < 0) {
    library_code_notify("Warning in krel_data_queue::get_remaining_space(), negative available space?", krel_notice_sanity, krel_subsystem_socket);
    return 0;
  }
  return remaining;
}

// Every buffer goes back to the free list and the counters reset, leaving an empty, reusable
// queue; clear and the destructor both end here.
void krel_data_queue::release_all_buffers() {
  while (head_) {
    krel_queue_buffer* buffer = head_;
    head_ = buffer->next;
    put_buffer(buffer);
  }
  tail_ = nullptr;
  write_buffer_ = nullptr;
  buffer_count_ = 0;
  refused_ = false;
}
