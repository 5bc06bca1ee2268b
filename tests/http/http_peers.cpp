/*
 * Starts HTTP server child processes for tests and keeps their port and pid in an http_peer, next
 * to small file and zlib helpers. start_lighttpd binds a loopback socket itself, so the kernel
 * picks a free port. It writes a configuration, hands the socket to lighttpd through socket
 * activation and then probes it until it answers. start_hostile instead reads the port that the
 * Python script prints on its first output line. stop ends whichever child is running and is also
 * called by the destructor.
 */
#include "tests/http/http_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A steady clock, so deadlines built from it do not move when the wall clock is changed.
int64_t millis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool http_peer::start_lighttpd(const std::string& docroot, const std::string& work_dir) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero from the value-initialisation, so bind takes any free port and
  // getsockname reads the chosen one back into address.
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return false;
  }
  port = ntohs(address.sin_port);
  std::string config = work_dir + "/lighttpd.conf";
  std::ostringstream text;
  text << "server.document-root = \"" << docroot << "\"\n"
       << "server.bind = \"127.0.0.1\"\n"
       << "server.port = " << port << "\n"
       << "server.systemd-socket-activation = \"enable\"\n"
       // Tests rewrite files within one second; a cached size would cut the new content.
       << "server.stat-cache-engine = \"disable\"\n"
       << "server.errorlog = \"" << work_dir << "/lighttpd-error.log\"\n"
       << "server.pid-file = \"" << work_dir << "/lighttpd.pid\"\n";
  if (!write_file(config, text.str())) {
    ::close(listener);
    return false;
  }
  // The child makes the listener descriptor 3, clears close-on-exec on it and sets the
  // socket-activation variables before exec.
  pid = ::fork();
  if (pid == 0) {
    // The listening socket goes to the server as descriptor 3, as a service manager would pass it.
    if (listener != 3) {
      ::dup2(listener, 3);
      ::close(listener);
    }
    ::fcntl(3, F_SETFD, 0);
    // LISTEN_PID must name the server's own process; exec keeps the pid, so the child's getpid is
    // that value.
    std::string pid_text = std::to_string(::getpid());
    ::setenv("LISTEN_PID", pid_text.c_str(), 1);
    ::setenv("LISTEN_FDS", "1", 1);
    // Only stdin and stdout go to /dev/null; stderr stays shared with the test. If exec fails,
    // _exit(127) ends the forked copy without running the parent's atexit handlers or flushing its
    // stdio buffers.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::execl("/usr/sbin/lighttpd", "lighttpd", "-D", "-f", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(listener);
  // The parent drops its copy of the listener; the server keeps the port bound from then on.
  if (pid < 0) return false;
  return wait_until_answering(15000);
}

bool http_peer::start_hostile(const std::string& docroot) {
  int out[2];
  if (::pipe(out) != 0) return false;
  pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::execlp("python3", "python3", HOSTILE_HTTP_SERVER_SCRIPT, docroot.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return false;
  }
  // Collects the child's stdout until a newline arrives or 15 seconds pass, and expects the line
  // to start with "PORT ".
  std::string line;
  int64_t deadline = millis() + 15000;
  while (line.find('\n') == std::string::npos && millis() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // A poll timeout only loops back so the deadline is checked again.
    if (::poll(&p, 1, 200) <= 0) continue;
    char buffer[64];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // End of file or a read error means the script stopped writing, so no more waiting is done.
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (line.rfind("PORT ", 0) != 0) return false;
  port = std::atoi(line.c_str() + 5);
  // atoi gives 0 when no digits follow "PORT ", which fails the check.
  return port > 0;
}

// Each attempt uses a fresh connection, and any reply bytes count as an answer, so an error status
// such as 404 for the probe path also counts.
bool http_peer::wait_until_answering(int timeout_ms) {
  int64_t deadline = millis() + timeout_ms;
  while (millis() < deadline) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const char request[] = "GET /readiness-probe HTTP/1.0\r\n\r\n";
      if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) > 0) {
        pollfd p{fd, POLLIN, 0};
        char buffer[16];
        answered = ::poll(&p, 1, 1000) > 0 && ::recv(fd, buffer, sizeof buffer, 0) > 0;
      }
    }
    ::close(fd);
    if (answered) return true;
    int status = 0;
    // A child that already exited is reaped here and pid is set to -1, so a later stop does
    // nothing.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    ::usleep(50000);
  }
  return false;
}

void http_peer::stop() {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // Up to 100 checks 20 ms apart, about two seconds, before SIGKILL and a blocking wait.
  for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(20000);
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = -1;
}

bool write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  // lstat does not follow links, so a dangling symlink counts as existing.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string compress_bytes(const std::string& data, bool gzip) {
  z_stream stream{};
  // Level 9 and memLevel 9; windowBits 15 + 16 asks zlib for a gzip wrapper, and plain 15 for a
  // zlib one.
  deflateInit2(&stream, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound plus a margin lets the single Z_FINISH call finish the stream in one pass, so
  // total_out is the whole output.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string pattern_bytes(size_t count, unsigned seed) {
  std::string out(count, '\0');
  // A linear congruential sequence, so the same count and seed always give the same bytes; each
  // byte is bits 16 to 23 of the state.
  unsigned x = seed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return out;
}
