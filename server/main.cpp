// brindlemark-server: the demo game server. Loads the world and the accounts, listens on the RPC
// and TLS text ports and runs one non-blocking loop: the socket passes, then once a second the
// game's tick. SIGINT or SIGTERM ends it cleanly (every playing character is saved).
#include <poll.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "krel_rpc/dev_keys.h"
#include "krel_rpc/key_files.h"
#include "net/main_loop.h"
#include "net/server_socket.h"
#include "net/tls_context.h"
#include "net/tls_server_context.h"
#include "server/game_engine.h"
#include "server/net_options.h"
#include "server/net_server.h"

namespace {

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

int fail(const std::string& text) {
  std::fprintf(stderr, "brindlemark-server: %s\n", text.c_str());
  log_printf("brindlemark-server: %s\n", text.c_str());
  return 1;
}

// The accounts file holds password hashes: the folder is the user's alone.
bool prepare_data_dir(const std::string& dir, std::string& error) {
  krel_string_buffer reason;
  if (!krel_recursive_mkdir(dir.c_str(), 0700, &reason)) {
    error = "cannot create the data folder '" + dir + "': " + reason.text();
    return false;
  }
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "the data folder '" + dir + "' is not a folder";
    return false;
  }
  return true;
}

int load_keys(const server_options& options, krk& server_key, krk& root_key) {
  if (!krk_import_private_file(server_key, options.server_key_path.c_str()) || !server_key.has_private_key()) {
    return fail("cannot load the server key set '" + options.server_key_path + "' (run scripts/demo-setup.sh)");
  }
  if (!options.root_key_path.empty()) {
    if (!krk_import_public_file(root_key, options.root_key_path.c_str()))
      return fail("cannot load the root key '" + options.root_key_path + "'");
  } else if (!root_key.ipkt(krel_dev_root_public_key_text)) {
    return fail("the build's root key does not load");
  }
  if (!krk::vpks(server_key, root_key)) return fail("the server key set is not endorsed by the root key");
  return 0;
}

// Sleeps until a socket has input or timeout_ms pass, so a command is answered at once while
// an idle server costs next to nothing. Output queued by this iteration went out in its write pass.
void wait_for_input(int timeout_ms) {
  static std::vector<pollfd> table;
  table.clear();
  for (krel_server_socket* socket = krel_server_socket::socket_list_head; socket; socket = socket->next) {
    if (!socket->network_socket.is_open()) continue;
    // Bytes the TLS layer already decrypted do not show up as readable descriptors.
    if (socket->ssl && SSL_pending(socket->ssl) > 0) return;
    if (socket->close_deadline == 0) table.push_back(pollfd{socket->network_socket.handle(), POLLIN, 0});
  }
  ::poll(table.data(), table.size(), timeout_ms);
}

}  // namespace

int main(int argc, char** argv) {
  server_options options;
  std::string error;
  if (!parse_server_options(argc, argv, options, error)) {
    std::fprintf(stderr, "brindlemark-server: %s\n%s", error.c_str(), server_usage_text());
    return 2;
  }
  if (options.show_help) {
    std::fputs(server_usage_text(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::puts("brindlemark-server " BRINDLEMARK_VERSION);
    return 0;
  }
#ifdef BRINDLEMARK_DEV_KEY_DIR
  resolve_default_paths(options, BRINDLEMARK_DEV_KEY_DIR);
#else
  resolve_default_paths(options);
#endif
  debug_level = options.debug;
  if (!open_logfile(options.log_path.empty() ? nullptr : options.log_path.c_str()))
    return fail("cannot open the log file '" + options.log_path + "'");
  if (!prepare_data_dir(options.data_dir, error)) return fail(error);

  krk server_key, root_key;
  if (int status = load_keys(options, server_key, root_key)) return status;
  krel_tls_server_context tls;
  if (!tls.load(options.cert_path.c_str(), options.key_path.c_str(), error))
    return fail("TLS: " + error + " (run scripts/demo-setup.sh)");

  world::game_engine engine;
  world::engine_config config;
  config.world_path = options.world_path;
  config.data_dir = options.data_dir;
  if (options.hash_iterations > 0) config.hash_iterations = options.hash_iterations;
  if (!options.probe_command_file.empty()) {
    std::ifstream probe(options.probe_command_file);
    if (!probe || !std::getline(probe, config.probe_command) || config.probe_command.empty())
      return fail("no command line in '" + options.probe_command_file + "'");
  }
  if (!engine.start(config, error)) return fail(error);

  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  if (!main_loop_startup()) return fail("main loop start-up failed");

  game_server_network network(engine, tls.get(), &server_key, &root_key);
  game_network_settings settings;
  settings.address = options.address;
  settings.rpc_port = options.rpc_port;
  settings.text_port = options.text_port;
  settings.max_connections = options.max_connections;
  game_connection_limits limits;
  limits.auth_seconds = options.auth_seconds;
  limits.max_per_address = options.max_per_address;
  limits.idle_seconds = options.idle_seconds;
  limits.max_bytes_per_second = static_cast<uint32_t>(options.max_bytes_per_second);
  if (!network.start(settings, limits, error)) return fail(error);
  if (options.address.rfind("127.", 0) != 0) {
    log_printf("Warning in brindlemark-server, listening on %s: other machines can reach this demo server.\n",
               options.address.c_str());
  }

  char ready[300];
  std::snprintf(ready, sizeof ready, "brindlemark-server ready: rpc %s:%d, text %s:%d, world '%s'",
                options.address.c_str(), network.rpc_port(), options.address.c_str(), network.text_port(),
                engine.data().title.c_str());
  log_line(ready);

  int64_t game_second = loop_clock.seconds;
  while (!stop_requested) {
    main_loop_iteration();
    // Passwords checked by the worker meanwhile; their answers go out in the next write pass.
    engine.deliver_password_results();
    if (loop_clock.seconds != game_second) {
      // One tick per second of wall time; a long stall is not caught up.
      game_second = loop_clock.seconds;
      engine.tick();
    }
    // Output that did not fit into the socket buffers moves on at the next turn, 10 ms later.
    wait_for_input(10);
  }
  log_line("brindlemark-server stopping");
  network.stop();
  close_logfile();
  return 0;
}
