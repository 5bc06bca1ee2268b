/*
 * Appends pushed values at tail_ and takes them from head_ of a singly linked list. Every node is
 * drawn from, and returned to, one file-wide typed pool that carves 4096-byte blocks.
 */
#include "core/pointer_queue.h"

#include "core/pool.h"

namespace {
krel_typed_pool<krel_pointer_queue::node> node_pool("krel_pointer_queue pool", 4096);
}

int krel_pointer_queue::push(void* value) {
  node* n = node_pool.create(node{value, nullptr});
  if (!n) return 0;
  if (tail_) tail_->next = n;
  else head_ = n;
  tail_ = n;
  ++count_;
  return 1;
}

void* krel_pointer_queue::pop() {
  node* n = head_;
  if (!n) return nullptr;
  head_ = n->next;
  // Emptying the list also clears tail_, so the next push sets head_ again.
  if (!head_) tail_ = nullptr;
  --count_;
  void* value = n->value;
  node_pool.destroy(n);
  return value;
}

void krel_pointer_queue::clear() {
  while (head_) {
    node* n = head_;
    head_ = n->next;
    node_pool.destroy(n);
  }
  tail_ = nullptr;
  count_ = 0;
}

int pointer_queue_pool_free_count() { return node_pool.raw().free_count(); }
