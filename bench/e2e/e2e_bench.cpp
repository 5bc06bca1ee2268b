// How fast coloured game text gets from a local server into the scrollback through the client's
// real pipeline: TLS socket, registry passes paced at the main timer's 20 ms, telnet/tag parser,
// dispatch, ANSI interpreter and scrollback, for the RPC and the TLS text connection, and the
// interpreter and scrollback alone for the ratio. While the flood runs, one typed line a second
// goes out; the server notes how many ticks it took to arrive, and every iteration's length shows
// whether the window could still repaint each tick. The RPC flood also runs through the main
// output's line filter with the player's scripts: no triggers, and 300 that never match.
#include <benchmark/benchmark.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/config/tconfig.h"
#include "client/connection/main_window_connection.h"
#include "client/connection/rpc_socket.h"
#include "client/display/ansi_interpreter.h"
#include "client/display/null_output_display.h"
#include "client/widgets/scripts/script_session.h"
#include "core/clock.h"
#include "core/log.h"
#include "net/main_loop.h"
#include "net/socket_registry.h"
#include "net/tls_context.h"
#include "tests/net/net_test_support.h"
#include "tests/rpc/test_keys.h"
#include "tests/rpc_socket/rpc_peer.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto tick = std::chrono::milliseconds(20);
constexpr double flood_seconds = 4.0;

double now_seconds_steady() {
  return std::chrono::duration<double>(clock_type::now().time_since_epoch()).count();
}

// MUD-like text: ~75-byte lines with a colour change about every 18 bytes (as the display bench).
std::string mud_text(size_t bytes, size_t* lines) {
  static const char* words[] = {"the", "orc", "swings", "his", "axe", "at", "you", "and", "misses", "gold",
                                "coins", "lie", "here", "a", "torch", "flickers", "north", "south", "exits:"};
  static const char* colours[] = {"\x1b[31m", "\x1b[1m\x1b[32m", "\x1b[0m", "\x1b[33m", "\x1b[36m", "\x1b[22m\x1b[35m"};
  std::string out;
  size_t w = 0, c = 0, since_colour = 0, line_length = 0;
  *lines = 0;
  while (out.size() < bytes) {
    std::string word = words[w++ % 19];
    word += ' ';
    out += word;
    since_colour += word.size();
    line_length += word.size();
    if (since_colour >= 18) {
      out += colours[c++ % 6];
      since_colour = 0;
    }
    if (line_length >= 70) {
      out += "\r\n";
      line_length = 0;
      ++*lines;
    }
  }
  // End on a line end so every block is whole lines.
  size_t end = out.rfind("\r\n");
  return out.substr(0, end + 2);
}

const std::string& flood_block(size_t* lines) {
  static size_t block_lines = 0;
  static const std::string block = mud_text(16000, &block_lines);
  *lines = block_lines;
  return block;
}

// The scrollback as the client's output target, without a window.
struct model_display : null_output_display {
  model_display() : font(make_block_font(8, 14)) {
    control.set_font(font.get());
    control.set_client_size(80 * 8 + 20, 600);
  }
  void write_ansi_text(const char* bytes, int length) override {
    interpreter.xdisplay_ansi_text(bytes, length);
    bytes_in += length;
    lines_in += std::count(bytes, bytes + length, '\n');
    dirty = true;
  }
  void write_text(const char* text) override { interpreter.write_text(text); }
  void clear_all() override { interpreter.clear_all(); }
  bool is_dirty() override { return dirty; }
  void clear_dirty() override { dirty = false; }

  std::unique_ptr<krel_prerendered_font> font;
  krel_textctrl_model control;
  krel_ansi_interpreter interpreter{control};
  long long bytes_in = 0;
  long long lines_in = 0;
  bool dirty = false;
};

struct bench_window : dispatch_window {
  ::play_state play_state() override { return static_cast<::play_state>(0); }
  void set_play_state(::play_state) override {}
  void set_title(const char*) override {}
  void request_layout() override {}
  bool status_report_pending() override { return false; }
  void clear_status_report_pending() override {}
  void process_command_line(const char*, int) override {}
  void ring_bell() override {}
  // The defaults: what the dispatch reads while the text flows.
  TConfig config;
};

// What the flooding server saw of the typed lines: the steady-clock second each arrived, by
// sequence number (written by the server thread or the server process through a pipe).
struct typed_line_log {
  std::vector<double> sent;
  std::vector<double> arrived;
};

// Reads "typed N\n" lines out of a received byte stream.
void note_typed_lines(std::string& pending, const char* bytes, int length, std::vector<double>& arrived) {
  pending.append(bytes, static_cast<size_t>(length));
  size_t at;
  while ((at = pending.find('\n')) != std::string::npos) {
    std::string line = pending.substr(0, at);
    pending.erase(0, at + 1);
    size_t p = line.find("typed ");
    if (p == std::string::npos) continue;
    size_t n = std::stoul(line.substr(p + 6));
    if (arrived.size() <= n) arrived.resize(n + 1, 0.0);
    arrived[n] = now_seconds_steady();
  }
}

// The TLS text server: floods from its own thread, reading whatever the client sends between
// writes.
struct text_flood_server {
  loopback_listener listener;
  SSL_CTX* ctx = make_server_tls_context(shared_test_pki().server_pem, shared_test_pki().server_key);
  std::atomic<bool> stop{false};
  std::vector<double> arrived;
  std::thread thread;

  text_flood_server() {
    thread = std::thread([this] {
      int fd = listener.accept_one();
      if (fd < 0) return;
      SSL* ssl = SSL_new(ctx);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        size_t lines;
        const std::string& block = flood_block(&lines);
        std::string pending;
        char buffer[4096];
        while (!stop) {
          pollfd entry{fd, POLLIN | POLLOUT, 0};
          if (::poll(&entry, 1, 100) <= 0) continue;
          if ((entry.revents & POLLIN) || SSL_pending(ssl) > 0) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) break;
            note_typed_lines(pending, buffer, n, arrived);
            continue;
          }
          if (entry.revents & POLLOUT) {
            if (SSL_write(ssl, block.data(), static_cast<int>(block.size())) <= 0) break;
          }
          if (entry.revents & (POLLHUP | POLLERR)) break;
        }
      }
      SSL_free(ssl);
      ::close(fd);
    });
  }
  ~text_flood_server() {
    stop = true;
    if (thread.joinable()) thread.join();
    SSL_CTX_free(ctx);
  }
};

// The RPC server runs in a child process with its own registry: it floods "text_block" packets
// while little is queued, and writes "N arrival-second" to the pipe for each typed line.
struct rpc_flood_server {
  pid_t pid = -1;
  int port = 0;
  int report_fd = -1;
  std::vector<double> arrived;
  bool no_flood = false;  // answer connections without sending text

  bool start() {
    int port_pipe[2], report_pipe[2];
    if (pipe(port_pipe) != 0 || pipe(report_pipe) != 0) return false;
    pid = fork();
    if (pid == 0) {
      ::close(port_pipe[0]);
      ::close(report_pipe[0]);
      update_loop_clock();
      main_loop_startup();
      rpc_test_peer peer(&test_keys().server, &test_keys().root_public);
      int p = peer.port();
      if (write(port_pipe[1], &p, sizeof p) != sizeof p) _exit(1);
      size_t lines;
      const std::string& block = flood_block(&lines);
      size_t reported = 0;
      bool seen_client = false;
      long long queued = 0;
      for (;;) {
        peer.poll();
        rpc_peer_socket* socket = peer.current();
        if (socket) seen_client = true;
        if (seen_client && !socket && !no_flood) _exit(0);
        if (socket && !no_flood && !socket->record->versions.empty()) {
          // Keep about a megabyte ahead of what has been written, so the queue never grows.
          while (queued - static_cast<long long>(socket->bytes_written) < (1 << 20)) {
            peer.send_text(block);
            queued += static_cast<long long>(block.size());
          }
          auto& typed = socket->record->lines;
          for (; reported < typed.size(); ++reported) {
            std::string text = typed[reported];
            while (!text.empty() && text.back() == '\n') text.pop_back();
            char line[96];
            int n = std::snprintf(line, sizeof line, "%s %.6f\n", text.c_str(), now_seconds_steady());
            if (write(report_pipe[1], line, static_cast<size_t>(n)) != n) _exit(1);
          }
        }
        main_loop_iteration();
        // The write pass sends one frame per socket; a server that keeps up with the client
        // sends several per iteration.
        if (socket && !no_flood)
          for (int i = 0; i < 32; ++i) write_sockets();
      }
    }
    ::close(port_pipe[1]);
    ::close(report_pipe[1]);
    report_fd = report_pipe[0];
    bool ok = read(port_pipe[0], &port, sizeof port) == sizeof port;
    ::close(port_pipe[0]);
    return ok;
  }
  void collect() {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = read(report_fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find('\n', at);
      if (end == std::string::npos) break;
      std::string line = all.substr(at, end - at);
      at = end + 1;
      unsigned long index;
      double when;
      if (std::sscanf(line.c_str(), "typed %lu %lf", &index, &when) == 2) {
        if (arrived.size() <= index) arrived.resize(index + 1, 0.0);
        arrived[index] = when;
      }
    }
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (report_fd >= 0) {
      collect();
      ::close(report_fd);
      report_fd = -1;
    }
  }
  ~rpc_flood_server() { stop(); }
};

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct flood_result {
  double seconds = 0;
  double cpu_seconds = 0;  // the client thread's own, so a busy machine does not hide its cost
  long long bytes = 0, lines = 0;
  int ticks = 0;
  double longest_iteration_ms = 0;
  int ticks_over_budget = 0;  // iterations that ran past the next tick: a repaint missed
  std::vector<double> sent;
};

// Runs the client's loop at the main timer's pace for flood_seconds once connected.
flood_result run_flood(main_window_connection& connection, model_display& display) {
  flood_result result;
  auto next_tick = clock_type::now();
  auto started = clock_type::time_point{};
  long long bytes_at_start = 0, lines_at_start = 0;
  double cpu_at_start = 0;
  int typed = 0;
  auto deadline = clock_type::now() + std::chrono::seconds(30);
  while (clock_type::now() < deadline) {
    auto iteration_start = clock_type::now();
    if (started == clock_type::time_point{} && connection.is_connected() && display.bytes_in > 100000) {
      started = iteration_start;
      cpu_at_start = thread_cpu_seconds();
      bytes_at_start = display.bytes_in;
      lines_at_start = display.lines_in;
    }
    if (started != clock_type::time_point{}) {
      double elapsed = std::chrono::duration<double>(iteration_start - started).count();
      if (elapsed >= flood_seconds) break;
      // A typed line every 25 ticks, entered just before the tick as the keyboard handler would.
      if (result.ticks % 25 == 10) {
        char line[32];
        std::snprintf(line, sizeof line, "typed %d", typed++);
        result.sent.push_back(now_seconds_steady());
        connection.send(line);
      }
      ++result.ticks;
    }
    main_loop_iteration();
    display.clear_dirty();
    auto iteration_end = clock_type::now();
    if (started != clock_type::time_point{}) {
      double ms = std::chrono::duration<double, std::milli>(iteration_end - iteration_start).count();
      result.longest_iteration_ms = std::max(result.longest_iteration_ms, ms);
      if (iteration_end > iteration_start + tick) ++result.ticks_over_budget;
    }
    next_tick += tick;
    if (next_tick < iteration_end) next_tick = iteration_end;
    std::this_thread::sleep_until(next_tick);
  }
  if (started != clock_type::time_point{}) {
    result.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    result.cpu_seconds = thread_cpu_seconds() - cpu_at_start;
    result.bytes = display.bytes_in - bytes_at_start;
    result.lines = display.lines_in - lines_at_start;
  }
  return result;
}

void report(benchmark::State& state, const flood_result& r, const std::vector<double>& arrived) {
  state.counters["MB/s"] = r.seconds > 0 ? double(r.bytes) / 1e6 / r.seconds : 0;
  state.counters["lines/s"] = r.seconds > 0 ? double(r.lines) / r.seconds : 0;
  state.counters["MB/cpu_s"] = r.cpu_seconds > 0 ? double(r.bytes) / 1e6 / r.cpu_seconds : 0;
  state.counters["ticks/s"] = r.seconds > 0 ? double(r.ticks - r.ticks_over_budget) / r.seconds : 0;
  state.counters["longest_iter_ms"] = r.longest_iteration_ms;
  double worst_ticks = 0;
  int missing = 0;
  for (size_t i = 0; i < r.sent.size(); ++i) {
    if (i >= arrived.size() || arrived[i] == 0.0) {
      ++missing;
      continue;
    }
    worst_ticks = std::max(worst_ticks, (arrived[i] - r.sent[i]) / 0.020);
  }
  state.counters["typed_worst_ticks"] = worst_ticks;
  state.counters["typed_lost"] = missing;
}

// tls: the benchmark's client context, which is given the test CA.
void prepare_client(tls_client_context& tls) {
  debug_level = 0;
  static bool once = [] {
    test_keys();
    return true;
  }();
  (void)once;
  tls.set_ca_file(shared_test_pki().ca_pem.c_str());
  update_loop_clock();
  main_loop_startup();
}

void BM_EndToEndRpc(benchmark::State& state) {
  tls_client_context tls;
  prepare_client(tls);
  for (auto _ : state) {
    rpc_flood_server server;
    if (!server.start()) {
      state.SkipWithError("server did not start");
      return;
    }
    bench_window window;
    dispatch_router router(window, window.config);
    model_display display;
    router.widgets.main_output = &display;
    flood_result r;
    {
      main_window_connection connection(router, window.config.system(), tls.get());
      connection.manager().set_keys(&test_keys().client, &test_keys().root_public);
      connection.manager().set_tls_peer_check("127.0.0.1", true);
      connection.manager().start_rpc_connect("127.0.0.1", server.port);
      r = run_flood(connection, display);
      connection.manager().close_connection();
    }
    drain_registry();
    server.stop();
    report(state, r, server.arrived);
  }
}

// What the scripts reach of the window: the main output; nothing is sent.
struct bench_script_window : script_session_window {
  explicit bench_script_window(output_display& out) : out(out) {}
  output_display& main_output() override { return out; }
  void send_to_server(const char*) override {}
  void run_command(const char*) override {}
  output_display& out;
};

// count triggers of the benchmark's three kinds (plain substrings, anchored patterns with
// captures, alternations), none of which the flood's words can match.
std::string never_matching_triggers(int count) {
  std::string lua = "local function hit() error('a trigger matched') end\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0: lua += "trigger('ruby amulet " + n + " of the keep', hit, {plain = true})\n"; break;
      case 1:
        lua += "trigger('^(\\\\w+) (?:slashes|pierces) the dragon " + n + " for (\\\\d+) damage$', hit)\n";
        break;
      default: lua += "trigger('(?:red|blue|green) wyrm " + n + " (?:appears|arrives|flees)', hit)\n"; break;
    }
  }
  return lua;
}

// The RPC flood with the main output's line filter in front of the display and a script session
// holding state.range(0) triggers that never match (0: the filter passes the text uncut).
void BM_EndToEndRpcTriggers(benchmark::State& state) {
  tls_client_context tls;
  prepare_client(tls);
  const int count = static_cast<int>(state.range(0));
  char folder_pattern[] = "/tmp/e2e_scriptsXXXXXX";
  if (!mkdtemp(folder_pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = folder_pattern;
  std::filesystem::create_directories(folder + "/scripts");
  std::ofstream(folder + "/scripts/init.lua") << never_matching_triggers(count);
  for (auto _ : state) {
    rpc_flood_server server;
    if (!server.start()) {
      state.SkipWithError("server did not start");
      break;
    }
    bench_window window;
    dispatch_router router(window, window.config);
    model_display display;
    flood_result r;
    size_t triggers = 0;
    {
      main_window_connection connection(router, window.config.system(), tls.get());
      connection.set_main_output_window(&display);
      router.widgets.main_output = &connection.logged_main_output();
      bench_script_window script_window(router.main_output());
      script_session scripts(script_window, folder);
      scripts.start();
      triggers = scripts.engine().trigger_count();
      connection.set_server_line_hook(&scripts);
      connection.manager().set_keys(&test_keys().client, &test_keys().root_public);
      connection.manager().set_tls_peer_check("127.0.0.1", true);
      connection.manager().start_rpc_connect("127.0.0.1", server.port);
      r = run_flood(connection, display);
      connection.manager().close_connection();
      connection.set_server_line_hook(nullptr);
      router.widgets.main_output = nullptr;
      if (!scripts.engine().recent_errors().empty()) state.SkipWithError("a script error: a trigger matched");
    }
    drain_registry();
    server.stop();
    report(state, r, server.arrived);
    state.counters["triggers"] = double(triggers);
  }
  std::filesystem::remove_all(folder);
}

void BM_EndToEndTlsText(benchmark::State& state) {
  tls_client_context tls;
  prepare_client(tls);
  for (auto _ : state) {
    text_flood_server server;
    bench_window window;
    dispatch_router router(window, window.config);
    model_display display;
    router.widgets.main_output = &display;
    flood_result r;
    {
      main_window_connection connection(router, window.config.system(), tls.get());
      connection.manager().set_tls_peer_check("127.0.0.1", true);
      connection.manager().start_ordinary_ssl_connect("127.0.0.1", server.listener.port);
      r = run_flood(connection, display);
      connection.manager().close_connection();
    }
    drain_registry();
    server.stop = true;
    server.thread.join();
    report(state, r, server.arrived);
  }
}

// Start of the RPC connect to the authenticated channel, against a server process that is already
// listening, with the loop paced at the main timer's 20 ms as in the client. The first connect of
// the process is shown on its own: it checks the keys, later connects do not.
void BM_RpcConnectAndAuthenticate(benchmark::State& state) {
  tls_client_context tls;
  prepare_client(tls);
  rpc_flood_server server;
  server.no_flood = true;
  if (!server.start()) {
    state.SkipWithError("server did not start");
    return;
  }
  bench_window window;
  dispatch_router router(window, window.config);
  model_display display;
  router.widgets.main_output = &display;
  double worst_ms = 0, first_ms = -1;
  for (auto _ : state) {
    main_window_connection connection(router, window.config.system(), tls.get());
    connection.manager().set_keys(&test_keys().client, &test_keys().root_public);
    connection.manager().set_tls_peer_check("127.0.0.1", true);
    auto started = clock_type::now();
    connection.manager().start_rpc_connect("127.0.0.1", server.port);
    auto next_tick = started;
    while (!connection.is_connected() && clock_type::now() - started < std::chrono::seconds(10)) {
      main_loop_iteration();
      if (connection.is_connected()) break;
      next_tick += tick;
      std::this_thread::sleep_until(next_tick);
    }
    double ms = std::chrono::duration<double, std::milli>(clock_type::now() - started).count();
    if (!connection.is_connected()) state.SkipWithError("no connection");
    if (first_ms < 0) first_ms = ms;
    worst_ms = std::max(worst_ms, ms);
    state.SetIterationTime(ms / 1000.0);
    connection.manager().close_connection();
    state.PauseTiming();
    drain_registry();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["first_ms"] = first_ms;
  server.stop();
}

// The interpreter and scrollback alone, fed the same text in 4096-byte pieces.
void BM_EngineAlone(benchmark::State& state) {
  debug_level = 0;
  model_display display;
  size_t lines = 0;
  const std::string text = mud_text(8 << 20, &lines);
  double cpu_start = thread_cpu_seconds();
  for (auto _ : state) {
    state.PauseTiming();
    display.clear_all();
    state.ResumeTiming();
    for (size_t at = 0; at < text.size(); at += 4096) {
      size_t n = std::min<size_t>(4096, text.size() - at);
      display.write_ansi_text(text.data() + at, int(n));
    }
  }
  state.counters["MB/s"] = benchmark::Counter(double(text.size()) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["MB/cpu_s"] = double(text.size()) * double(state.iterations()) / 1e6 / (thread_cpu_seconds() - cpu_start);
  state.counters["lines/s"] =
      benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RpcConnectAndAuthenticate)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_EndToEndRpc)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EndToEndRpcTriggers)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EndToEndTlsText)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
