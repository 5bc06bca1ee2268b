// A text buffer for key material: appends and cuts at its capacity like krel_string_buffer, but
// lives on the heap with a capacity chosen at construction, and is zeroed before it is freed.
// An overflow is reported as for krel_string_buffer, except that the text itself is withheld,
// since it may hold a secret.
#pragma once

#include <cstddef>

class krel_wiped_buffer {
 public:
  explicit krel_wiped_buffer(int capacity);
  ~krel_wiped_buffer();
  krel_wiped_buffer(const krel_wiped_buffer&) = delete;
  krel_wiped_buffer& operator=(const krel_wiped_buffer&) = delete;

  krel_wiped_buffer& append(const char* text);
  krel_wiped_buffer& append(const char* text, size_t count);
  krel_wiped_buffer& append_char(char c);
  krel_wiped_buffer& append_int(long long value);

  // Empties and zeroes the buffer, reporting an overflow first.
  void reset();

  const char* text() const { return storage_; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool overflowed() const { return length_ >= capacity_; }

 private:
  char* storage_;
  int capacity_;
  int length_ = 0;
  char empty_[1] = {0};  // used when the heap storage could not be had
};
