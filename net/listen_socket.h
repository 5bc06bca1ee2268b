// A registry socket that listens for incoming TCP connections: each read pass accepts what is
// waiting without blocking and hands every new descriptor to the owner, who makes a connection
// socket of it (krel_server_socket_writeable::start_accepted) or closes it.
#pragma once

#include <netinet/in.h>

#include <functional>
#include <string>

#include "net/server_socket.h"

class krel_listen_socket : public krel_server_socket {
 public:
  // The owner takes the descriptor: it must adopt or close it.
  using accept_handler = std::function<void(int handle, const sockaddr_in& peer)>;
  static constexpr int backlog = 64;
  // A pass takes at most this many, so a burst of connections cannot starve the other sockets.
  static constexpr int max_accepts_per_pass = 32;

  krel_listen_socket(const char* name, accept_handler handler);

  // Binds to a dotted IPv4 address (127.0.0.1 unless the owner chooses otherwise) and a port (0:
  // any free port, see bound_port) and starts listening. 1, or 0 with the reason in error.
  int open(const char* address_text, int listen_port, std::string& error);
  int bound_port() const { return port; }
  // Asks the registry to destroy the socket at its next read pass.
  void close_soon();

  const char* display_name() override { return name_.c_str(); }
  const char* kind_name() override { return "listen"; }
  void read_fd() override;

  unsigned long accepted_count = 0;
  unsigned long accept_failures = 0;

 private:
  std::string name_;
  accept_handler handler_;
};
