/*
 * Keeps text in a heap block of capacity plus one bytes, copying only what fits before the
 * terminating NUL. OPENSSL_cleanse zeroes the used bytes on reset and the whole block on
 * destruction. If allocation fails, a one-byte inline array with capacity 0 takes its place, and
 * every append then copies nothing.
 */
#include "core/wiped_buffer.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"

krel_wiped_buffer::krel_wiped_buffer(int capacity) : storage_(nullptr), capacity_(capacity < 0 ? 0 : capacity) {
  storage_ = static_cast<char*>(std::malloc(static_cast<size_t>(capacity_) + 1));
  if (!storage_) {
    storage_ = empty_;
    capacity_ = 0;
  }
  storage_[0] = 0;
}

krel_wiped_buffer::~krel_wiped_buffer() {
  reset();
  if (storage_ != empty_) {
    OPENSSL_cleanse(storage_, static_cast<size_t>(capacity_) + 1);
    std::free(storage_);
  }
}

krel_wiped_buffer& krel_wiped_buffer::append(const char* text) {
  if (!text) text = "(null)";
  return append(text, std::strlen(text));
}

krel_wiped_buffer& krel_wiped_buffer::append(const char* text, size_t count) {
  if (!text) return append("(null)");
  // Room excludes the NUL slot: with capacity 8 and length 6, appending "abcd" copies 2 bytes, the
  // length becomes 8 and overflowed() turns true.
  size_t room = static_cast<size_t>(capacity_ - length_);
  size_t n = count < room ? count : room;
  std::memcpy(storage_ + length_, text, n);
  length_ += static_cast<int>(n);
  storage_[length_] = 0;
  return *this;
}

krel_wiped_buffer& krel_wiped_buffer::append_char(char c) { return append(&c, 1); }

krel_wiped_buffer& krel_wiped_buffer::append_int(long long value) {
  char digits[32];
  int n = std::snprintf(digits, sizeof digits, "%lld", value);
  return append(digits, static_cast<size_t>(n));
}

void krel_wiped_buffer::reset() {
  if (capacity_ > 0 && overflowed()) {
    library_code_notify("String Buffer overflow, first few chars were ->(withheld: key material)<-", krel_notice_softfail, krel_subsystem_core);
  }
  OPENSSL_cleanse(storage_, static_cast<size_t>(length_));
  length_ = 0;
  storage_[0] = 0;
}
