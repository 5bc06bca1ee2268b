// Output filters: a chain that transforms outgoing bytes, ending in an accumulator whose queue
// the socket drains into frames.
#pragma once

#include <cstddef>

#include "net/data_queue.h"

class krel_server_socket_filter {
 public:
  krel_server_socket_filter() = default;
  krel_server_socket_filter(const krel_server_socket_filter&) = delete;
  krel_server_socket_filter& operator=(const krel_server_socket_filter&) = delete;

  virtual int query() { return 0; }
  virtual void clear() = 0;
  virtual void flush() = 0;
  virtual int write_bytes(const void* data, int length) = 0;
  virtual int write_text(const char* text) = 0;
  virtual int write_byte(unsigned char byte) = 0;
  virtual int pass_through_query(int argument) { return next_filter ? next_filter->pass_through_query(argument) : 0; }
  virtual bool overflowed() const { return overflow || (next_filter && next_filter->overflowed()); }
  virtual ~krel_server_socket_filter() = default;

  // Filters live in pools of their own kind; one that reaches the base without a pool of its own
  // is reported and its memory left alone rather than handed to the wrong allocator.
  static void operator delete(void* memory, std::size_t size);

  krel_server_socket_filter* next_filter = nullptr;
  bool overflow = false;
};

class krel_server_socket_filter_accumulator : public krel_server_socket_filter {
 public:
  krel_server_socket_filter_accumulator() : queue(-1) {}
  ~krel_server_socket_filter_accumulator() override { queue.clear(); }

  void clear() override { queue.clear(); }
  void flush() override {}
  int write_bytes(const void* data, int length) override;
  int write_text(const char* text) override;
  int write_byte(unsigned char byte) override;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* memory, std::size_t size);

  krel_data_queue queue;
};
