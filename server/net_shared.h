// What every connection of the demo server shares: the game, the limits untrusted clients are
// held to, and the count of open connections behind the connection cap.
#pragma once

#include <cstdint>
#include <string>

#include "server/game_engine.h"

struct game_connection_limits {
  int auth_seconds = 30;              // from accept to a playing session (TLS + authentication)
  uint32_t max_bytes_per_second = 65536;
  int output_buffer_limit = 256;      // queue buffers of 4072 bytes a slow reader may leave unread
};

struct game_server_shared {
  world::game_engine* engine = nullptr;
  game_connection_limits limits;
  int open_connections = 0;
  unsigned long connections_refused = 0;
};

// One log line, timestamped: "<kind> <address>:<port> <text>".
void server_log_connection(const char* kind, const char* address, int port, const std::string& text);
