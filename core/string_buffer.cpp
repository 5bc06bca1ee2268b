/*
 * Builds text in a fixed inline array of default_capacity characters plus a terminator. Every
 * append clips at capacity and keeps the text NUL-terminated. A length that reaches capacity
 * counts as overflow, which reset() and the destructor report through library_code_notify.
 */
#include "core/string_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/log.h"

krel_string_buffer::krel_string_buffer()
    : storage_(inline_storage_), capacity_(default_capacity), length_(0) {
  inline_storage_[0] = 0;
}

krel_string_buffer::krel_string_buffer(const char* text) : krel_string_buffer() { append(text); }

krel_string_buffer::krel_string_buffer(const krel_string_buffer& other) : krel_string_buffer() {
  append(other.text(), static_cast<size_t>(other.length()));
}

krel_string_buffer& krel_string_buffer::operator=(const krel_string_buffer& other) {
  if (this != &other) {
    length_ = 0;
    storage_[0] = 0;
    // Copying goes through append, so a copy of a full buffer is itself full and overflowed.
    append(other.text(), static_cast<size_t>(other.length()));
  }
  return *this;
}

krel_string_buffer::~krel_string_buffer() {
  // The poison makes any use of a dead buffer show up in the log as "(dead)"; the overflow
  // report is made from a copy of the head taken before the poison lands.
  bool had_overflow = overflowed();
  char head[101];
  int head_length = length_ < 100 ? length_ : 100;
  std::memcpy(head, storage_, static_cast<size_t>(head_length));
  std::memcpy(inline_storage_, "(dead)", 7);
  if (had_overflow) report_overflow(head, head_length);
}

krel_string_buffer& krel_string_buffer::append(const char* text) {
  if (!text) text = "(null)";
  while (*text && length_ < capacity_) storage_[length_++] = *text++;
  storage_[length_] = 0;
  return *this;
}

krel_string_buffer& krel_string_buffer::append(const char* text, size_t count) {
  if (!text) return append("(null)");
  // room is never negative, because length_ never passes capacity_. NUL bytes inside count are
  // copied as they are.
  size_t room = static_cast<size_t>(capacity_ - length_);
  size_t n = count < room ? count : room;
  std::memcpy(storage_ + length_, text, n);
  length_ += static_cast<int>(n);
  storage_[length_] = 0;
  return *this;
}

krel_string_buffer& krel_string_buffer::append_char(char c) {
  if (length_ < capacity_) {
    storage_[length_++] = c;
    storage_[length_] = 0;
  }
  return *this;
}

krel_string_buffer& krel_string_buffer::append_int(long long value) {
  char digits[128];
  int n = 0;
  // Negating in unsigned arithmetic keeps the most negative value representable. Digits are
  // collected lowest first, so -305 stores "503" and is appended as "-", "3", "0", "5".
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) append_char('-');
  while (n) append_char(digits[--n]);
  return *this;
}

krel_string_buffer& krel_string_buffer::appendf(const char* format, ...) {
  char temp[default_capacity + 1];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts the formatted text at default_capacity characters before it is appended.
  std::vsnprintf(temp, sizeof temp, format, args);
  va_end(args);
  return append(temp);
}

void krel_string_buffer::report_overflow(const char* head, int count) {
  krel_string_buffer report;
  report.append("String Buffer overflow, first few chars were ->");
  if (count > 100) count = 100;
  for (int i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(head[i]);
    // Bytes outside 32-126 are shown as dots so the log line stays printable.
    report.append_char(c < 32 || c > 126 ? '.' : static_cast<char>(c));
  }
  report.append("<-");
  library_code_notify(report.text(), krel_notice_softfail, krel_subsystem_core);
}

void krel_string_buffer::reset() {
  // Reports before clearing, since the text is the only record of what was cut.
  if (overflowed()) report_overflow(storage_, length_);
  length_ = 0;
  storage_[0] = 0;
}

void krel_string_buffer::truncate(int count) {
  if (count < 0) count = 0;
  // Only shortens; a count at or past the length leaves the text unchanged.
  if (count < length_) {
    length_ = count;
    storage_[length_] = 0;
  }
}
