/*
 * Keeps the state that all connections share and runs the two listeners. start opens the RPC and
 * text listeners. Each accepted socket passes through admit, which enforces the total and
 * per-address caps, and then becomes an rpc_game_connection or text_game_connection bound to
 * shared_. Connections give their counts back through address_closed, and wrong passwords are
 * tallied per address in failed_logins, which is pruned as records age.
 */
#include "server/net_server.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "core/log.h"
#include "net/socket_writeable.h"
#include "server/net_rpc_connection.h"
#include "server/net_text_connection.h"

void server_log_connection(const char* kind, const char* address, int port, const std::string& text) {
  char line[1200];
  // Lines longer than the buffer are cut at 1199 characters; an empty or null address prints as
  // "?".
  std::snprintf(line, sizeof line, "%s %s:%d %s", kind, address && *address ? address : "?", port, text.c_str());
  log_line(line);
}

void game_server_shared::address_closed(uint32_t address) {
  auto it = open_per_address.find(address);
  // Entries are erased at zero, so the map holds only addresses with open connections; an unknown
  // address is ignored.
  if (it != open_per_address.end() && --it->second <= 0) open_per_address.erase(it);
}

int game_server_shared::note_failed_login(uint32_t address, int64_t now) {
  prune_failed_logins(now);
  failed_login_record& record = failed_logins[address];
  // The count stops rising at 1000. last_at moves on with each failure, so the record lasts the
  // memory window past the latest wrong password, not the first.
  record.count = record.count < 1000 ? record.count + 1 : record.count;
  record.last_at = now;
  return record.count;
}

void game_server_shared::prune_failed_logins(int64_t now) {
  for (auto it = failed_logins.begin(); it != failed_logins.end();) {
    if (now - it->second.last_at >= limits.failed_login_memory_seconds)
      it = failed_logins.erase(it);
    else
      ++it;
  }
}

game_server_network::game_server_network(world::game_engine& engine, SSL_CTX* tls_context, const krk* server_key,
                                         const krk* root_key)
    : tls_context_(tls_context), server_key_(server_key), root_key_(root_key) {
  shared_.engine = &engine;
}

game_server_network::~game_server_network() { stop(); }

int game_server_network::start(const game_network_settings& settings, const game_connection_limits& limits,
                               std::string& error) {
  shared_.limits = limits;
  shared_.engine->start_password_thread();
  max_connections_ = settings.max_connections;
  rpc_listener_ = new krel_listen_socket("rpc listener",
                                         [this](int handle, const sockaddr_in& peer) { accept_rpc(handle, peer); });
  text_listener_ = new krel_listen_socket(
      "text listener", [this](int handle, const sockaddr_in& peer) { accept_text(handle, peer); });
  std::string reason;
  if (!rpc_listener_->open(settings.address.c_str(), settings.rpc_port, reason)) {
    error = "RPC port " + settings.address + ":" + std::to_string(settings.rpc_port) + ": " + reason;
  } else if (!text_listener_->open(settings.address.c_str(), settings.text_port, reason)) {
    error = "text port " + settings.address + ":" + std::to_string(settings.text_port) + ": " + reason;
  } else {
    return 1;
  }
  // If either listener fails, the one that did open is closed too.
  stop();
  return 0;
}

void game_server_network::stop() {
  if (rpc_listener_) rpc_listener_->close_soon();
  if (text_listener_) text_listener_->close_soon();
  rpc_listener_ = text_listener_ = nullptr;
  close_all_sockets_now();
}

bool game_server_network::admit(int handle, const sockaddr_in& peer, const char* kind) {
  // operator[] inserts a zero count for a new address; a refused newcomer's entry is erased below,
  // so refusals do not grow the map.
  int& from_address = shared_.open_per_address[peer.sin_addr.s_addr];
  if (shared_.open_connections < max_connections_ && from_address < shared_.limits.max_per_address) {
    // The connection gives its place back in its destructor (game_server_shared::address_closed).
    ++from_address;
    return true;
  }
  // When both caps are reached, the total cap is the one named; with 64 open, the log says
  // "refused, 64 connections open".
  std::string why = shared_.open_connections >= max_connections_
                        ? std::to_string(shared_.open_connections) + " connections open"
                        : std::to_string(from_address) + " connections open from this address";
  if (from_address == 0) shared_.open_per_address.erase(peer.sin_addr.s_addr);
  ++shared_.connections_refused;
  char address[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
  server_log_connection(kind, address, ntohs(peer.sin_port), "refused, " + why);
  ::shutdown(handle, SHUT_RDWR);
  ::close(handle);
  return false;
}

void game_server_network::accept_rpc(int handle, const sockaddr_in& peer) {
  if (!admit(handle, peer, "rpc")) return;
  // The port passed is the listener's bound port, which differs from the configured one when 0
  // asked for a free port.
  auto* connection = new rpc_game_connection(shared_, rpc_port(), server_key_, root_key_);
  connection->start_accepted(handle, peer, tls_context_);
  if (debug_level > 1) server_log_connection("rpc", connection->peer_address_text, ntohs(peer.sin_port), "accepted");
}

void game_server_network::accept_text(int handle, const sockaddr_in& peer) {
  if (!admit(handle, peer, "text")) return;
  auto* connection = new text_game_connection(shared_, text_port());
  connection->start_accepted(handle, peer, tls_context_);
  if (debug_level > 1) server_log_connection("text", connection->peer_address_text, ntohs(peer.sin_port), "accepted");
}
