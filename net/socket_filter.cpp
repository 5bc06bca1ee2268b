/*
 * Gives output filters their memory rules and the accumulator that ends a chain. Accumulators come
 * from their own pool and go back to it, while a filter deleted through the base is reported and
 * its memory never freed. The accumulator stores writes in its data queue and sets overflow when
 * the queue refuses data.
 */
#include "net/socket_filter.h"

#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/pool.h"

namespace {
constinit krel_object_pool accumulator_pool("krel_server_socket_filter_accumulator",
                                            sizeof(krel_server_socket_filter_accumulator), 1024);
}

void krel_server_socket_filter::operator delete(void*, std::size_t size) {
  char text[160];
  std::snprintf(text, sizeof text,
                "SEVERE Error in krel_server_socket_filter memory allocation - delete called with size %d!  "
                "Orphaning memory.",
                static_cast<int>(size));
  library_code_notify(text, krel_notice_hardfail, krel_subsystem_server_socket);
}

// The pool ends the process when memory runs out, so this never answers null in practice.
void* krel_server_socket_filter_accumulator::operator new(std::size_t) noexcept { return accumulator_pool.take(); }

void krel_server_socket_filter_accumulator::operator delete(void* memory, std::size_t) {
  accumulator_pool.give_back(memory);
}

int krel_server_socket_filter_accumulator::write_bytes(const void* data, int length) {
  int stored = queue.write_bytes(data, length);
  // Only a total refusal sets overflow: storing 300 of 500 bytes returns 300 and leaves the flag
  // alone.
  if (length > 0 && stored == 0) overflow = true;
  return stored;
}

int krel_server_socket_filter_accumulator::write_text(const char* text) {
  int stored = queue.write_text(text);
  // A null or empty text that stores nothing is not an overflow.
  if (text && *text && stored == 0) overflow = true;
  return stored;
}

int krel_server_socket_filter_accumulator::write_byte(unsigned char byte) {
  if (queue.write_byte(byte)) return 1;
  overflow = true;
  return 0;
}
