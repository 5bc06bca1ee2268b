// A flooding game server for the client's GUI flood test, on 127.0.0.1 with a free port: a
// server-role RPC peer that, once the client has announced itself, sends coloured game text as
// fast as the client takes it (about a megabyte ahead of what went out), and writes what it sees
// to an events file, one event a line:
//   ready rpc=PORT ca=CA_FILE | version ... | flooding MB | line TEXT (after MB of flood)
// Usage: flood_peer EVENTS_FILE DEV_KEY_DIR
#include <signal.h>

#include <cstdio>
#include <string>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/rpc_socket/rpc_peer.h"

namespace {

volatile sig_atomic_t stop_requested = 0;
void request_stop(int) { stop_requested = 1; }

FILE* events = nullptr;
void event(std::string line) {
  for (char& c : line)
    if (c == '\n') c = '|';
  std::fprintf(events, "%s\n", line.c_str());
  std::fflush(events);
}

// About 16 KB of 75-character lines with a colour change every few words.
std::string flood_block() {
  static const char* words[] = {"the", "orc", "swings", "his", "axe", "at", "you", "and", "misses", "gold",
                                "coins", "lie", "here", "a", "torch", "flickers", "north", "south", "exits:"};
  static const char* colours[] = {"\x1b[31m", "\x1b[1m\x1b[32m", "\x1b[0m", "\x1b[33m", "\x1b[36m"};
  std::string out, line;
  for (size_t w = 0; out.size() < 16000; ++w) {
    if (w % 4 == 0) line += colours[(w / 4) % 5];
    line += words[w % 19];
    line += ' ';
    if (line.size() >= 75) {
      out += line + "\r\n";
      line.clear();
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: flood_peer EVENTS_FILE DEV_KEY_DIR\n");
    return 2;
  }
  events = std::fopen(argv[1], "w");
  if (!events) return 2;
  signal(SIGTERM, request_stop);
  signal(SIGINT, request_stop);
  const test_pki& pki = shared_test_pki();
  if (!pki.ok) {
    event("error no test certificates");
    return 1;
  }
  krk server_key, root_key;
  std::string dir = argv[2];
  if (!load_development_peer_keys(dir, server_key, root_key)) {
    event("error no development key set");
    return 1;
  }
  update_loop_clock();
  main_loop_startup();
  rpc_test_peer peer(&server_key, &root_key);
  event("ready rpc=" + std::to_string(peer.port()) + " ca=" + pki.ca_pem);

  const std::string block = flood_block();
  const long long flood_limit = 400LL << 20;  // a bound, so a forgotten server stops by itself
  long long sent = 0, queued_base = 0;
  size_t versions = 0, lines = 0;
  int reported_mb = 0;
  int64_t give_up = now_seconds() + 300;
  while (!stop_requested && now_seconds() < give_up) {
    peer.poll();
    main_loop_iteration();
    rpc_peer_socket* socket = peer.current();
    if (!socket || peer.records().empty()) continue;
    rpc_peer_record& record = peer.records().back();
    for (; versions < record.versions.size(); ++versions) {
      event("version " + record.versions[versions]);
      queued_base = static_cast<long long>(socket->bytes_written);
    }
    for (; lines < record.lines.size(); ++lines) {
      if (record.lines[lines].rfind("tvkstatus", 0) == 0) continue;
      event("line " + record.lines[lines] + " (after " + std::to_string(sent >> 20) + " MB of flood)");
    }
    if (versions == 0 || sent >= flood_limit) continue;
    while (sent - (static_cast<long long>(socket->bytes_written) - queued_base) < (1 << 20)) {
      peer.send_text(block);
      sent += static_cast<long long>(block.size());
    }
    if ((sent >> 20) / 8 > reported_mb) {
      reported_mb = static_cast<int>((sent >> 20) / 8);
      event("flooding " + std::to_string(reported_mb * 8));
    }
  }
  event("stopping");
  close_all_sockets_now();
  return 0;
}
