// krel_string_buffer: the fixed-capacity text buffer every message, path and line is built in.
// Text past the capacity is dropped, never reallocated; an overflow is reported once when the
// buffer is reset or destroyed, so a cut message is visible in the debug log.
#pragma once

#include <cstddef>
#include <cstdint>

class krel_string_buffer {
 public:
  static constexpr int default_capacity = 5999;

  krel_string_buffer();
  explicit krel_string_buffer(const char* text);
  ~krel_string_buffer();
  krel_string_buffer(const krel_string_buffer& other);
  krel_string_buffer& operator=(const krel_string_buffer& other);

  krel_string_buffer& append(const char* text);
  krel_string_buffer& append(const char* text, size_t count);
  krel_string_buffer& append_char(char c);
  krel_string_buffer& append_int(long long value);
  krel_string_buffer& appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Empties the buffer, reporting an overflow first.
  void reset();
  // Cuts the text to at most count characters (used when a field has a smaller limit).
  void truncate(int count);

  const char* text() const { return storage_; }
  const char* c_str() const { return storage_; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  bool overflowed() const { return length_ >= capacity_; }

 private:
  static void report_overflow(const char* head, int count);

  char* storage_;
  int capacity_;
  int length_;
  char inline_storage_[default_capacity + 1];
};
