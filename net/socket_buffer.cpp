/*
 * Manages output frames taken from a pool and releases whole chains through next. try_write pushes
 * the unsent part of a frame, from written up to length, through TLS or the plain socket. On a
 * partial write it advances written, so the frame can resume on the next write-ready.
 */
#include "net/socket_buffer.h"

#include <cstdio>

#include "core/log.h"
#include "core/pool.h"
#include "net/network_errors.h"
#include "net/network_socket.h"

namespace {
constinit krel_object_pool socket_buffer_pool("krel_socket_buffer", sizeof(krel_socket_buffer), 65536);
}

krel_socket_buffer* socket_buffer_take() {
  auto* frame = static_cast<krel_socket_buffer*>(socket_buffer_pool.take());
  if (!frame) return nullptr;
  // Pool memory may hold an earlier frame, so the header and terminator are reset; data is left as
  // it is.
  frame->next = nullptr;
  frame->reserved = 0;
  frame->length = 0;
  frame->written = 0;
  frame->terminator = 0;
  return frame;
}

void socket_buffer_release(krel_socket_buffer* frame) {
  while (frame) {
    krel_socket_buffer* following = frame->next;
    socket_buffer_pool.give_back(frame);
    frame = following;
  }
}

int krel_socket_buffer::try_write(SSL* tls, krel_network_socket& socket) {
  // Only an interrupted send loops again; five interruptions in a row give -1.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A frame with nothing left to send is reported and counted as finished.
    if (written >= length) {
      char text[128];
      std::snprintf(text, sizeof text, "Error in krel_socket_buffer::try_write(), data size was zero?  xlen was %d.",
                    length - written);
      library_code_notify(text, krel_notice_softfail, krel_subsystem_server_socket);
      return 0;
    }
    int remaining = length - written;
    int result;
    if (tls) {
      // After want-write the TLS library needs the same bytes again, which the frame keeps.
      result = SSL_write(tls, data + written, remaining);
      // Any TLS failure, want-write included, is folded into zero bytes written. That returns 1
      // below and offers the same bytes again later.
      if (result < 0) result = 0;
    } else {
      result = socket.send(data + written, static_cast<size_t>(remaining));
    }
    if (result >= 0) {
      if (result == remaining) return 0;
      // For example, with length 1000 and written 0, sending 600 makes written 600, and the next
      // call sends the remaining 400.
      written = static_cast<int16_t>(written + result);
      return 1;
    }
    switch (result) {
      case krel_net_timeout:
      case krel_net_host_unreachable:
      case krel_net_connection_reset:
      case krel_net_broken_pipe:
        // These connection-ending errors return -1 without a notice.
        return -1;
      case krel_net_interrupted:
        continue;
      case krel_net_would_block:
        return 1;
      default: {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Error in krel_socket_buffer::try_write(), write failed with krel_network_socket error code %d.",
                      result);
        library_code_notify(text, krel_notice_pwarn, krel_subsystem_server_socket);
        return -1;
      }
    }
  }
  return -1;
}
