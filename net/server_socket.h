// The registry socket: every main-loop driven connection lives in one process-wide list that the
// passes of net/socket_registry.h poll without blocking. Only the registry destroys sockets; a
// socket asks for its end by setting its close deadline.
#pragma once

#include <netinet/in.h>
#include <openssl/ssl.h>

#include <cstdint>

#include "net/network_socket.h"

class krel_server_socket {
 public:
  static constexpr int kind_writeable = 16;

  explicit krel_server_socket(int kind_flags);
  krel_server_socket(const krel_server_socket&) = delete;
  krel_server_socket& operator=(const krel_server_socket&) = delete;

  virtual const char* display_name() = 0;
  virtual const char* kind_name() = 0;
  virtual ~krel_server_socket();
  virtual void read_fd() = 0;

  bool is_writeable() const { return (kind_flags & kind_writeable) != 0; }

  krel_server_socket* next = nullptr;
  int32_t kind_flags = 0;
  char peer_address_text[20] = {0};
  int64_t close_deadline = 0;  // loop-clock seconds; 0 = no close pending
  int32_t port = 0;
  krel_network_socket network_socket;
  sockaddr_in peer_address{};
  int32_t reference_count = 0;
  int64_t connect_deadline = 0;  // loop-clock seconds
  SSL* ssl = nullptr;

  // Registry state (GUI thread only).
  static krel_server_socket* socket_list_head;
  static int socket_count;
  static krel_server_socket* destruct_chain_head;
  static int in_destruct;
  static bool trace_sockets;
  static bool trace_socket_details;

  int poll_slot = -1;  // index into the current pass's poll table, -1 when not polled
};

// Writes "SOCKET_DEBUG - (%p) 'name/kind' [addr:port] message" when tracing is switched on.
void socket_trace(krel_server_socket* socket, const char* message);
bool socket_tracing_on();
