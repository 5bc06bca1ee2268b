/*
 * Runs the demo server and openssl s_client as child processes for the end-to-end tests, and
 * watches both only through files they write. The TLS material is made once, on the first call to
 * shared_demo_tls_material, by the setup script, and is removed at program exit. Each server start
 * gets its own temporary data folder and log file, and reads its two ports back from the log's
 * ready line, so start must succeed before wait_for_log, rpc_port or text_port mean anything. All
 * waiting polls file contents every 10 ms against a steady-clock deadline, and the destructors
 * SIGTERM and reap the children and delete what they made.
 */
#include "tests/server_integration/demo_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>


// Declared so posix_spawnp can hand the children the test's own environment.
extern char** environ;

namespace {

// Reads the whole file as bytes; a file not yet created gives an empty string, so an early poll of
// the log just finds no match.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// mkdtemp replaces the six X's with a unique suffix and creates the folder; an empty string
// reports failure, which material_holder checks.
std::string make_temp_dir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

// The arguments are copied because argv needs mutable char pointers, and the copy must outlive the
// spawn. Stdin is the given descriptor or /dev/null, and stdout and stderr both go to stdout_fd.
// posix_spawnp searches PATH, which lets "openssl" be named without a path.
pid_t spawn(const std::vector<std::string>& args, int stdin_fd, int stdout_fd) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, 2);
  pid_t pid = -1;
  int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

// done is tested before the deadline on every pass, so a condition that already holds returns true
// even with a zero timeout.
bool wait_until(const std::function<bool()>& done, double timeout_s) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// ok is true only if the folder was made and the setup script exited with status 0.
struct material_holder {
  material_holder() {
    material.dir = make_temp_dir("brindlemark_demo_tls_");
    std::string command = std::string(BRINDLEMARK_SOURCE_DIR) + "/scripts/demo-setup.sh --data-dir '" + material.dir +
                          "' --build-dir '" + BRINDLEMARK_BUILD_DIR + "' >/dev/null";
    material.ok = !material.dir.empty() && std::system(command.c_str()) == 0;
  }
  ~material_holder() {
    std::error_code ignored;
    if (!material.dir.empty()) std::filesystem::remove_all(material.dir, ignored);
  }
  demo_tls_material material;
};

}  // namespace

const demo_tls_material& shared_demo_tls_material() {
  // A function-local static is built once, on first use, so every server in the run shares one CA
  // and certificate, and it is destroyed at exit.
  static material_holder holder;
  return holder.material;
}

demo_server_process::~demo_server_process() {
  stop();
  std::error_code ignored;
  if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ignored);
}

bool demo_server_process::start(const std::vector<std::string>& extra) {
  const demo_tls_material& tls = shared_demo_tls_material();
  if (!tls.ok) return false;
  // The log lives inside the data folder, so the destructor's removal of data_dir takes the log
  // with it.
  data_dir = make_temp_dir("brindlemark_demo_data_");
  log_path_ = data_dir + "/server.log";
  // The server binds port 0 and names the ports it got: a port picked here and let go before the
  // server binds it can be taken by a test starting beside this one.
  std::vector<std::string> args = {BRINDLEMARK_SERVER_BINARY,
                                   "--data-dir", data_dir,
                                   "--rpc-port", "0",
                                   "--text-port", "0",
                                   "--cert", tls.dir + "/server-cert.pem",
                                   "--key", tls.dir + "/server-key.pem",
                                   "--server-key", tls.dir + "/server.key",
                                   "--root-key", tls.dir + "/root.pub",
                                   "--log", log_path_,
                                   "--hash-iterations", "1000"};
  // Options from the test go after the defaults.
  args.insert(args.end(), extra.begin(), extra.end());
  // The server's own output is discarded; what the tests read comes from the --log file. The
  // parent closes its copy once the child holds its duplicate.
  int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = spawn(args, -1, null_fd);
  ::close(null_fd);
  if (pid_ < 0) return false;
  if (!wait_for_log("brindlemark-server ready", 20)) return false;
  return read_ready_ports();
}

// "brindlemark-server ready: rpc 127.0.0.1:PORT, text 127.0.0.1:PORT, world ..."
bool demo_server_process::read_ready_ports() {
  const std::string text = log();
  const size_t ready = text.find("brindlemark-server ready");
  const size_t rpc = text.find(" rpc ", ready);
  const size_t rpc_colon = text.find(':', rpc);
  const size_t text_word = text.find(" text ", ready);
  const size_t text_colon = text.find(':', text_word);
  if (rpc == std::string::npos || rpc_colon == std::string::npos || text_word == std::string::npos ||
      text_colon == std::string::npos)
    return false;
  rpc_port = std::atoi(text.c_str() + rpc_colon + 1);
  text_port = std::atoi(text.c_str() + text_colon + 1);
  return rpc_port > 0 && text_port > 0;
}

// waitpid blocks until the child exits; pid_ is reset so the destructor's second stop sends no
// signal. A child killed by a signal yields -1.
int demo_server_process::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string demo_server_process::log() const { return read_file(log_path_); }

bool demo_server_process::wait_for_log(const std::string& text, double timeout_s) {
  return wait_until([&] { return log().find(text) != std::string::npos; }, timeout_s);
}

// Closing the pipe first gives the child end of input before it is signalled and reaped.
s_client_child::~s_client_child() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!out_path_.empty()) ::unlink(out_path_.c_str());
}

// The pipe is close-on-exec so the test's write end is not inherited; dup2 in spawn gives the
// child the read end as stdin without that flag. -verify_return_error makes s_client stop if the
// server certificate does not verify against the demo CA.
bool s_client_child::start(int port, const std::vector<std::string>& extra) {
  char pattern[] = "/tmp/brindlemark_s_client_XXXXXX";
  int out_fd = mkstemp(pattern);
  out_path_ = pattern;
  int pipe_fds[2];
  if (out_fd < 0 || ::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                                   "-quiet", "-CAfile", shared_demo_tls_material().ca_pem(), "-verify_return_error",
                                   "-verify_ip", "127.0.0.1"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = spawn(args, pipe_fds[0], out_fd);
  ::close(pipe_fds[0]);
  ::close(out_fd);
  stdin_fd_ = pipe_fds[1];
  return pid_ > 0;
}

// The write's result is discarded; "(void)!" silences the unused-result warning.
void s_client_child::send(const std::string& bytes) { (void)!::write(stdin_fd_, bytes.data(), bytes.size()); }

std::string s_client_child::output() const { return read_file(out_path_); }

bool s_client_child::wait_for_output(const std::string& text, double timeout_s) {
  return wait_until([&] { return output().find(text) != std::string::npos; }, timeout_s);
}

// A non-blocking reap; once it succeeds pid_ is cleared, so later calls return true and the
// destructor signals nothing.
bool s_client_child::exited() {
  if (pid_ <= 0) return true;
  if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
    pid_ = -1;
    return true;
  }
  return false;
}
