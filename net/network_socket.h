// A thin wrapper over one operating-system IPv4 stream socket; failures come back as network
// error codes (net/network_errors.h).
#pragma once

#include <netinet/in.h>

#include <cstddef>

// Process-wide socket layer start-up, at most once (a failed attempt is repeated later). On POSIX
// this ignores SIGPIPE, since the TLS library writes with write() and a closed peer would
// otherwise end the process.
int check_socket_stack_startup();

class krel_network_socket {
 public:
  krel_network_socket();
  ~krel_network_socket() = default;
  krel_network_socket(const krel_network_socket&) = delete;
  krel_network_socket& operator=(const krel_network_socket&) = delete;

  int create();
  int connect(const sockaddr_in& address);
  int receive(void* buffer, size_t size);
  int send(const void* data, size_t length);
  int set_nonblocking();
  int set_blocking();
  void close();
  // Takes over a descriptor made elsewhere (a listening socket's accept); closes any open one.
  void adopt(int handle);

  int handle() const { return handle_; }
  bool is_open() const { return handle_ != -1; }

 private:
  int handle_ = -1;
};

// Waits for the socket to become readable or writable (or to report an error) up to timeout_ms
// (negative: no limit). Returns 1 ready, 0 timed out, or a negative network error code. *failed is
// set when the socket reported an error or hang-up.
int wait_for_socket(int handle, bool for_write, int timeout_ms, bool* failed);
