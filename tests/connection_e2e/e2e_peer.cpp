// A scripted game server for the client's end-to-end tests, on 127.0.0.1 with free ports: a
// server-role RPC peer and a TLS text port, with certificates made at run time. It writes what
// it sees to an events file, one event a line, for the test script to wait on:
//   ready rpc=PORT text=PORT ca=CA_FILE
//   auth PEER | authfail REASON | version VERSION UUID PROTOCOL | line TEXT | text-line TEXT
// After the client's first command line it answers with game text and a "login" event.
// Usage: e2e_peer EVENTS_FILE [--rogue]   (--rogue: the server's key is endorsed by another root)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "core/clock.h"
#include "krel_rpc/key_files.h"
#include "net/main_loop.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/rpc/test_keys.h"
#include "tests/rpc_socket/rpc_peer.h"

namespace {

volatile sig_atomic_t stop_requested = 0;
void request_stop(int) { stop_requested = 1; }

FILE* events = nullptr;
void event(const std::string& text) {
  std::string line = text;
  for (char& c : line)
    if (c == '\n') c = '|';
  std::fprintf(events, "%s\n", line.c_str());
  std::fflush(events);
}

// The text port's connection: every received line becomes an event.
class text_port_socket : public recording_socket {
 public:
  using recording_socket::recording_socket;
};

struct text_port {
  loopback_listener listener;
  SSL_CTX* context = nullptr;
  std::deque<socket_record> records;
  text_port_socket* current = nullptr;
  size_t reported = 0;

  void poll() {
    pollfd entry{listener.fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) == 1) {
      int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        records.emplace_back();
        reported = 0;
        current = new text_port_socket(&records.back(), 0, true);
        adopt_accepted_connection(current, fd, context);
        current->write_text("Text port welcome.\n");
        event("text-connect");
      }
    }
    if (records.empty()) return;
    socket_record& record = records.back();
    size_t end;
    while ((end = record.received.find('\n', reported)) != std::string::npos) {
      event("text-line " + record.received.substr(reported, end - reported));
      reported = end + 1;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: e2e_peer EVENTS_FILE [--rogue]\n");
    return 2;
  }
  events = std::fopen(argv[1], "w");
  if (!events) return 2;
  bool rogue = argc > 2 && std::strcmp(argv[2], "--rogue") == 0;
  signal(SIGTERM, request_stop);
  signal(SIGINT, request_stop);

  const test_pki& pki = shared_test_pki();
  if (!pki.ok) {
    event("error no test certificates");
    return 1;
  }
  krk server_key, root_key;
  if (!krk_import_private_file(server_key, BRINDLEMARK_DEV_KEY_DIR "/server.key") ||
      !krk_import_public_file(root_key, BRINDLEMARK_DEV_KEY_DIR "/root.pub")) {
    event("error no development key set");
    return 1;
  }
  const krk* own_key = rogue ? &test_keys().rogue_server : &server_key;

  update_loop_clock();
  main_loop_startup();
  rpc_test_peer peer(own_key, &root_key);
  text_port text;
  text.context = make_server_tls_context(pki.server_pem, pki.server_key);
  event("ready rpc=" + std::to_string(peer.port()) + " text=" + std::to_string(text.listener.port) +
        " ca=" + pki.ca_pem);

  size_t versions = 0, lines = 0, records = 0;
  bool answered = false;
  int64_t give_up = now_seconds() + 300;
  while (!stop_requested && now_seconds() < give_up) {
    peer.poll();
    text.poll();
    main_loop_iteration();
    for (; records < peer.records().size(); ++records) versions = lines = 0;
    if (!peer.records().empty()) {
      rpc_peer_record& record = peer.records().back();
      static const rpc_peer_record* reported_status = nullptr;
      if (record.status && reported_status != &record) {
        reported_status = &record;
        event(record.failure.empty() ? "auth " + record.peer_name : "authfail " + record.failure);
      }
      for (; versions < record.versions.size(); ++versions) event("version " + record.versions[versions]);
      for (; lines < record.lines.size(); ++lines) {
        event("line " + record.lines[lines]);
        if (!answered && record.lines[lines].rfind("tvkstatus", 0) != 0) {
          answered = true;
          peer.send_text("You say '" + record.lines[lines].substr(0, record.lines[lines].size() - 1) + "'\n");
          peer.send_kv("login", "Tester", 0);
        }
      }
    }
    sleep_ms(5);
  }
  event("stopping");
  close_all_sockets_now();
  return 0;
}
