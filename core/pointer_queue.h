// krel_pointer_queue: first-in first-out list of pointers whose two-word nodes come from one
// shared object pool, so busy work lists do not touch the system allocator.
#pragma once

class krel_pointer_queue {
 public:
  krel_pointer_queue() = default;
  ~krel_pointer_queue() { clear(); }
  krel_pointer_queue(const krel_pointer_queue&) = delete;
  krel_pointer_queue& operator=(const krel_pointer_queue&) = delete;

  // 1 when queued (0 only if no node could be had).
  int push(void* value);
  // The oldest value, or null when empty.
  void* pop();
  // The oldest value without taking it, or null.
  void* peek() const { return head_ ? head_->value : nullptr; }
  // Gives every node back to the pool; the values are not touched.
  void clear();
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }

  struct node {
    void* value;
    node* next;
  };

 private:
  node* head_ = nullptr;
  node* tail_ = nullptr;
  int count_ = 0;
};

// Free nodes held by the shared pool (for tests and statistics).
int pointer_queue_pool_free_count();
