// What every connection of the demo server shares: the game, the limits untrusted clients are
// held to, and the count of open connections behind the connection cap.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "server/game_engine.h"

struct game_connection_limits {
  int auth_seconds = 30;              // from accept to a playing session (TLS + authentication)
  uint32_t max_bytes_per_second = 65536;
  int output_buffer_limit = 256;      // queue buffers of 4072 bytes a slow reader may leave unread
  int max_per_address = 16;           // simultaneous connections from one client address
  int idle_seconds = 1800;            // a session without a command line for this long is closed
  int failed_login_memory_seconds = 600;  // how long an address's wrong passwords are remembered
};

// Wrong passwords from one address, forgotten once it stays quiet long enough.
struct failed_login_record {
  int count = 0;
  int64_t last_at = 0;
};

struct game_server_shared {
  world::game_engine* engine = nullptr;
  game_connection_limits limits;
  int open_connections = 0;
  unsigned long connections_refused = 0;
  std::map<uint32_t, int> open_per_address;                 // IPv4 address (network order) -> count
  std::map<uint32_t, failed_login_record> failed_logins;   // bounded by prune_failed_logins

  void address_closed(uint32_t address);
  // One more wrong password from address at now (seconds); returns the recent count.
  int note_failed_login(uint32_t address, int64_t now);
  // Drops the records older than the memory; once a second.
  void prune_failed_logins(int64_t now);
};

// One log line, timestamped: "<kind> <address>:<port> <text>".
void server_log_connection(const char* kind, const char* address, int port, const std::string& text);
