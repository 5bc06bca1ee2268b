/*
 * Implements the helpers the network tests share. recording_socket sends its output through a
 * filter accumulator and writes connects, closes and received bytes into a socket_record the test
 * owns. run_loop_until drives the client's main loop until a predicate holds, and the loopback
 * helpers supply ports on 127.0.0.1. For TLS tests it makes a throwaway CA, a server certificate
 * and a rogue one with the openssl command, once per process. It also spawns openssl s_server as a
 * peer, with a pipe on its stdin and a temp file on its stdout.
 */
#include "tests/net/net_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/clock.h"
#include "net/filter_chain_output.h"
#include "net/main_loop.h"
#include "net/server_socket.h"
#include "net/socket_registry.h"

extern char** environ;

// The socket owns its accumulator and deletes it in the destructor. The record belongs to the
// test.
recording_socket::recording_socket(socket_record* record, int port, bool tls)
    : krel_server_socket_writeable(port, tls),
      record_(record),
      accumulator_(new krel_server_socket_filter_accumulator) {}

// The record must still exist here, because the destroyed flag is how tests see that the registry
// freed the socket.
recording_socket::~recording_socket() {
  delete accumulator_;
  record_->destroyed = true;
}

// The base close runs first and the record only logs the reason afterwards. A null reason is
// logged as "(null)" rather than building a string from nullptr.
void recording_socket::do_delayed_close(const char* reason) {
  krel_server_socket_writeable::do_delayed_close(reason);
  record_->closes.push_back(std::string("delayed: ") + (reason ? reason : "(null)"));
}

// The hook runs after the first close is logged. Any close it asks for from inside the
// notification would show up as a second entry in closes.
void recording_socket::do_transport_failed_close(const char* reason) {
  krel_server_socket_writeable::do_transport_failed_close(reason);
  record_->closes.push_back(std::string("failed: ") + (reason ? reason : "(null)"));
  if (on_failed_close) on_failed_close(this);
}

// Counts the failure and keeps the last reason, then ends in transport_failed, so a failed connect
// closes the way other transport failures do.
void recording_socket::start_connection_failed(const char* reason) {
  ++record_->connect_failures;
  record_->connect_failure = reason ? reason : "(null)";
  transport_failed(reason);
}

// Passes the accumulator chain to filter_chain_write_overflow. The registry tests expect an
// overflowed output to end in "failed: write overflow".
const char* recording_socket::pre_write_failure() { return filter_chain_write_overflow(accumulator_); }

krel_socket_buffer* recording_socket::next_outgoing_frame() {
  return next_frame_from_filter_chain(accumulator_, accumulator_);
}

void recording_socket::read_connected() {
  // The static 256 KiB buffer is shared by every recording socket. Only a positive count is
  // appended, so a read of 0 or an error leaves received unchanged.
  static char buffer[262144];
  int count = read_fd_raw(buffer, sizeof buffer);
  if (count > 0) record_->received.append(buffer, static_cast<size_t>(count));
}

bool run_loop_until(const std::function<bool()>& done, double timeout_s, int pace_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  // main_loop_startup runs only on the first call in the process. Later calls reuse the loop it
  // set up.
  static bool started = false;
  if (!started) {
    main_loop_startup();
    started = true;
  }
  while (!done()) {
    // done() is tested before the deadline, so a predicate already true returns true even with a
    // zero timeout. The result is false only when the deadline passes first.
    if (std::chrono::steady_clock::now() > deadline) return false;
    main_loop_iteration();
    if (pace_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));
  }
  return true;
}

// The loop clock is refreshed first, as the registry tests do before each pass that compares close
// deadlines with loop_clock.seconds.
void drain_registry() {
  update_loop_clock();
  close_all_sockets_now();
}

loopback_listener::loopback_listener(int backlog) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, and getsockname reads the chosen one back into
  // port.
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, backlog);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
}

loopback_listener::~loopback_listener() {
  if (fd >= 0) ::close(fd);
}

// Waits up to timeout_ms for a pending connection and returns -1 on timeout or poll error. The
// accepted descriptor is close-on-exec, so a spawned s_server does not inherit it.
int loopback_listener::accept_one(int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  if (::poll(&entry, 1, timeout_ms) != 1) return -1;
  return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

// The probe listener closes when it leaves scope, so the port is free but not reserved. Something
// else may bind it first, which is why s_server_process::start tries again on a new port.
int unused_loopback_port() {
  loopback_listener probe;
  return probe.port;
}

namespace {

// Output is discarded. The result is system's status, which is 0 only when the shell command
// succeeded.
int run_command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// If mkdtemp fails, the result has an empty dir and ok stays false. The ext.cnf subjectAltName
// makes the leaf certificates match both localhost and 127.0.0.1.
test_pki make_pki() {
  test_pki pki;
  char pattern[] = "/tmp/krel_net_pki_XXXXXX";
  if (!mkdtemp(pattern)) return pki;
  pki.dir = pattern;
  const std::string d = pki.dir + "/";
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  std::ofstream(d + "ext.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  bool ok = true;
  // Two self-signed CAs with unencrypted P-256 keys, valid for two days. ok is chained with &&, so
  // after the first failure the remaining commands are skipped.
  for (const char* ca : {"ca", "rogue_ca"}) {
    ok = ok && run_command("openssl req -x509 " + ec + " -keyout " + d + ca + ".key -out " + d + ca +
                           ".pem -days 2 -subj /CN=" + ca) == 0;
  }
  // Each leaf gets a CN=localhost request signed by its own CA. The rogue certificate carries the
  // same names but chains to rogue_ca, so a client that trusts only ca.pem should refuse it.
  for (auto [leaf, ca] : {std::pair{"server", "ca"}, std::pair{"rogue", "rogue_ca"}}) {
    ok = ok && run_command("openssl req " + ec + " -keyout " + d + leaf + ".key -out " + d + leaf +
                           ".csr -subj /CN=localhost") == 0;
    ok = ok && run_command("openssl x509 -req -in " + d + leaf + ".csr -CA " + d + ca + ".pem -CAkey " + d + ca +
                           ".key -CAcreateserial -days 2 -extfile " + d + "ext.cnf -out " + d + leaf + ".pem") == 0;
  }
  // Paths are filled in even when a command failed; callers must check ok.
  pki.ca_pem = d + "ca.pem";
  pki.server_pem = d + "server.pem";
  pki.server_key = d + "server.key";
  pki.rogue_pem = d + "rogue.pem";
  pki.rogue_key = d + "rogue.key";
  pki.ok = ok;
  return pki;
}

// The holder's destructor removes the temp folder when the static in shared_test_pki is destroyed
// at exit.
struct pki_holder {
  test_pki pki = make_pki();
  ~pki_holder() {
    if (!pki.dir.empty()) run_command("rm -rf '" + pki.dir + "'");
  }
};

// A blocking connect that succeeds only once s_server is listening.
bool port_accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// The function-local static builds the PKI once, on first use, and every test shares it.
const test_pki& shared_test_pki() {
  static pki_holder holder;
  return holder.pki;
}

bool s_server_process::start(const std::string& cert, const std::string& key, const std::vector<std::string>& extra) {
  // Makes up to five attempts, each with a new unused port and a new output file. A port taken in
  // the meantime, or an openssl that exits early, moves on to the next attempt.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port = unused_loopback_port();
    char pattern[] = "/tmp/krel_net_s_server_XXXXXX";
    int out_fd = mkstemp(pattern);
    out_path_ = pattern;
    int pipe_fds[2];
    // If the pipe cannot be made, start gives up at once.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                     "-cert", cert, "-key", key};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads its stdin from the pipe's read end, writes stdout to the temp file and sends
    // stderr to /dev/null. The parent then closes its copies of the read end and the file and
    // keeps only the write end.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[0]);
    ::close(out_fd);
    stdin_fd_ = pipe_fds[1];
    if (spawned != 0) return false;
    // Polls up to 300 times, 50 ms apart, which is about 15 seconds. If waitpid reports the child
    // has exited, pid is cleared and this attempt is abandoned.
    for (int wait = 0; wait < 300; ++wait) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      if (port_accepts(port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Kills and reaps a child that never accepted, and closes its pipe, before the next attempt.
    stop();
  }
  return false;
}

// Loops over partial writes and stops silently on an error or a zero-byte write.
void s_server_process::write_stdin(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t count = ::write(stdin_fd_, data.data() + done, data.size() - done);
    if (count <= 0) return;
    done += static_cast<size_t>(count);
  }
}

// Reads whatever the child has written to the file so far.
std::string s_server_process::output() const {
  std::ifstream in(out_path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Does nothing unless a child is known to be running.
void s_server_process::signal(int number) {
  if (pid > 0) ::kill(pid, number);
}

void s_server_process::stop() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::kill(pid, SIGCONT);
    int status;
    // The blocking waitpid reaps the child. Setting pid to -1 afterwards makes repeated stop calls
    // do nothing.
    waitpid(pid, &status, 0);
    pid = -1;
  }
  // Closing the write end gives the child end-of-file on its stdin.
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  stdin_fd_ = -1;
}

s_server_process::~s_server_process() {
  stop();
  // Unlinks the output file of the last attempt.
  if (!out_path_.empty()) ::unlink(out_path_.c_str());
}

std::string sha256_hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 produces 32 bytes, so the result is 64 lowercase hex characters. pair has room for two
  // digits and the terminator.
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string random_bytes(size_t count, unsigned seed) {
  // Seeding mt19937 makes the bytes reproducible: the same seed and count always give the same
  // data. Each byte is the low 8 bits of one generator output.
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}
