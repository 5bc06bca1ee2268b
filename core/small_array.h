// A growable array of plain values whose first items live inside the object, so short lists
// need no allocation. Growing moves the items to allocated memory of twice the capacity.
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <class T, int InlineCount>
class krel_small_array {
  static_assert(std::is_trivially_copyable_v<T>, "items are moved with memcpy");
  static_assert(InlineCount >= 0);

 public:
  krel_small_array() = default;
  ~krel_small_array() {
    if (items_ != inline_items()) std::free(items_);
  }
  krel_small_array(const krel_small_array&) = delete;
  krel_small_array& operator=(const krel_small_array&) = delete;

  // 1 when stored, 0 when memory ran out (the array is unchanged then).
  int append(const T& item) {
    if (count_ == capacity_ && !grow()) return 0;
    items_[count_++] = item;
    return 1;
  }

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  bool is_inline() const { return items_ == inline_items(); }
  T& operator[](int index) { return items_[index]; }
  const T& operator[](int index) const { return items_[index]; }
  T* begin() { return items_; }
  T* end() { return items_ + count_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + count_; }
  void clear() { count_ = 0; }

 private:
  T* inline_items() { return InlineCount > 0 ? reinterpret_cast<T*>(inline_storage_) : nullptr; }
  const T* inline_items() const {
    return InlineCount > 0 ? reinterpret_cast<const T*>(inline_storage_) : nullptr;
  }

  bool grow() {
    int new_capacity = capacity_ == 0 ? 1 : capacity_ * 2;
    T* bigger = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(new_capacity)));
    if (!bigger) return false;
    if (count_ > 0) std::memcpy(bigger, items_, sizeof(T) * static_cast<size_t>(count_));
    if (items_ != inline_items()) std::free(items_);
    items_ = bigger;
    capacity_ = new_capacity;
    return true;
  }

  alignas(T) unsigned char inline_storage_[sizeof(T) * (InlineCount > 0 ? InlineCount : 1)];
  T* items_ = inline_items();
  int count_ = 0;
  int capacity_ = InlineCount;
};

// The usual form for lists of objects.
template <int InlineCount>
using krel_pointer_array = krel_small_array<void*, InlineCount>;
