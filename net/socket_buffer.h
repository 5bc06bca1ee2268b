// One pooled output frame: the unit in which a socket hands its output to the operating system.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>

class krel_network_socket;

struct krel_socket_buffer {
  static constexpr int capacity = 16000;
  static constexpr int max_fill = 15996;  // what subclasses put into one frame

  krel_socket_buffer* next;
  int16_t reserved;
  int16_t length;
  int16_t written;
  char data[capacity];
  char terminator;

  // 0: completely written; 1: part remains for the next write-ready; -1: failed.
  int try_write(SSL* ssl, krel_network_socket& socket);
};

// From the "krel_socket_buffer" pool, cleared and empty. Safe on any thread.
krel_socket_buffer* socket_buffer_take();
// Returns the frame and every frame chained to it through next.
void socket_buffer_release(krel_socket_buffer* frame);
