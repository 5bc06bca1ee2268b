// A hostile game server for the client's soak test, on 127.0.0.1 with free ports. On RPC it sends,
// for RPC_SECONDS after the client has announced itself, every kind of side data with random and
// extreme values (hostile_feed), staying about 256 KB ahead of what the client has taken. On its
// TLS text port it does the same with raw text for whoever connects there, until TEXT_SECONDS
// after that connection. It writes what it sees to an events file, one event a line:
//   ready rpc=PORT text=PORT ca=CA_FILE | version ... | line TEXT (typed over RPC)
//   | rpc done MB | text connected | tline TEXT (typed over text) | text done MB | count KIND N
// Usage: hostile_peer EVENTS_FILE DEV_KEY_DIR RPC_SECONDS TEXT_SECONDS SEED
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/rpc_socket/rpc_peer.h"
#include "tests/soak/hostile_feed.h"

namespace {

std::atomic<bool> stop_requested{false};
void request_stop(int) { stop_requested = true; }

std::mutex events_mutex;
FILE* events = nullptr;
void event(std::string line) {
  for (char& c : line)
    if (c == '\n' || c == '\r') c = '|';
  std::lock_guard<std::mutex> lock(events_mutex);
  std::fprintf(events, "%s\n", line.c_str());
  std::fflush(events);
}

void report_counts(const hostile_feed& feed) {
  for (const auto& [kind, n] : feed.counts()) event("count " + kind + " " + std::to_string(n));
}

// The text port: one connection, hostile raw text for `seconds` after it is made, and every line
// the client sends reported.
void serve_text(loopback_listener& listener, SSL_CTX* context, int seconds, uint32_t seed) {
  int fd = -1;
  while (!stop_requested && fd < 0) fd = listener.accept_one(500);
  if (fd < 0) return;
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    event("text handshake failed");
    SSL_free(ssl);
    ::close(fd);
    return;
  }
  event("text connected");
  hostile_feed feed(seed);
  std::string received, pending;
  int telnet_skip = 0;  // bytes of a telnet command still to leave out of the received text
  bool in_subnegotiation = false, after_iac = false;
  long long sent = 0;
  int64_t until = now_seconds() + seconds;
  bool done = false;
  while (!stop_requested) {
    if (!done && now_seconds() >= until) {
      done = true;
      event("text done " + std::to_string(sent >> 20));
      report_counts(feed);
    }
    pollfd entry{fd, short(POLLIN | (done ? 0 : POLLOUT)), 0};
    if (::poll(&entry, 1, 100) < 0) break;
    if ((entry.revents & POLLIN) || SSL_pending(ssl) > 0) {
      char buffer[4096];
      int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) {
        event("text read ended: ssl error " + std::to_string(SSL_get_error(ssl, n)));
        break;
      }
      // The client answers the negotiations it was sent: those answers are not typed text.
      for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (in_subnegotiation) {
          // Everything up to IAC SE belongs to the subnegotiation.
          if (c == 240 && after_iac) in_subnegotiation = false;
          after_iac = c == 255 && !after_iac;
          continue;
        }
        if (telnet_skip > 0) {
          if (telnet_skip == 2 && c >= 251 && c <= 254) telnet_skip = 1;  // WILL/WONT/DO/DONT take an option
          else if (telnet_skip == 2 && c == 250) in_subnegotiation = true, after_iac = false, telnet_skip = 0;
          else if (telnet_skip == 2 && c == 255) received += char(255), telnet_skip = 0;
          else telnet_skip = 0;
          continue;
        }
        if (c == 255) telnet_skip = 2;
        else received += char(c);
      }
      for (size_t end; (end = received.find('\n')) != std::string::npos; received.erase(0, end + 1))
        event("tline " + received.substr(0, end));
    }
    if (!done && (entry.revents & POLLOUT)) {
      while (pending.empty()) pending = feed.next_text_chunk();  // a write of nothing reads as a failure
      int n = SSL_write(ssl, pending.data(), int(std::min<size_t>(pending.size(), 16384)));
      if (n <= 0) {
        event("text write ended: ssl error " + std::to_string(SSL_get_error(ssl, n)));
        break;
      }
      pending.erase(0, size_t(n));
      if ((sent >> 25) != ((sent + n) >> 25)) event("text sent " + std::to_string((sent + n) >> 20) + " MB");
      sent += n;
    }
  }
  event("text closed");
  SSL_shutdown(ssl);
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: hostile_peer EVENTS_FILE DEV_KEY_DIR RPC_SECONDS TEXT_SECONDS SEED\n");
    return 2;
  }
  events = std::fopen(argv[1], "w");
  if (!events) return 2;
  const int rpc_seconds = std::atoi(argv[3]);
  const int text_seconds = std::atoi(argv[4]);
  const uint32_t seed = uint32_t(std::strtoul(argv[5], nullptr, 10));
  signal(SIGTERM, request_stop);
  signal(SIGINT, request_stop);
  signal(SIGPIPE, SIG_IGN);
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
  loopback_listener text_listener;
  SSL_CTX* text_context = make_server_tls_context(pki.server_pem, pki.server_key);
  std::thread text_thread(serve_text, std::ref(text_listener), text_context, text_seconds, seed + 1);
  event("ready rpc=" + std::to_string(peer.port()) + " text=" + std::to_string(text_listener.port) +
        " ca=" + pki.ca_pem);

  hostile_feed feed(seed);
  // What the client has taken, from the socket's 32-bit counter read as differences, so it keeps
  // counting past 4 GB.
  long long sent = 0, taken = 0;
  uint32_t written_seen = 0;
  size_t versions = 0, lines = 0;
  int64_t started = 0;
  bool done = false;
  const int64_t give_up = now_seconds() + rpc_seconds + text_seconds + 600;
  while (!stop_requested && now_seconds() < give_up) {
    peer.poll();
    main_loop_iteration();
    rpc_peer_socket* socket = peer.current();
    if (!socket || peer.records().empty()) continue;
    rpc_peer_record& record = peer.records().back();
    for (; versions < record.versions.size(); ++versions) {
      event("version " + record.versions[versions]);
      written_seen = socket->bytes_written;
      if (!started) started = now_seconds();
    }
    for (; lines < record.lines.size(); ++lines) {
      if (record.lines[lines].rfind("tvkstatus", 0) == 0) continue;
      event("line " + record.lines[lines]);
    }
    if (!started || done) continue;
    if (now_seconds() - started >= rpc_seconds) {
      done = true;
      event("rpc done " + std::to_string(sent >> 20));
      report_counts(feed);
      continue;
    }
    taken += uint32_t(socket->bytes_written - written_seen);
    written_seen = socket->bytes_written;
    while (sent - taken < (256 << 10)) {
      hostile_packet item = feed.next_rpc_item();
      sent += static_cast<long long>(item.message->ByteSizeLong());
      socket->interface.tx_send_packet(item.name.c_str(), *item.message);
    }
  }
  stop_requested = true;
  text_thread.join();
  SSL_CTX_free(text_context);
  event("stopping");
  close_all_sockets_now();
  return 0;
}
