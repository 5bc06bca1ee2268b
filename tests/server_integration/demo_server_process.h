// The demo server as a child process for the end-to-end tests: TLS material made once by the
// setup script, a fresh data folder and the free loopback ports the server picks itself, the log kept in a file.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The setup script's folder (CA, server certificate, key set), made once per test run.
struct demo_tls_material {
  std::string dir;
  std::string ca_pem() const { return dir + "/ca-cert.pem"; }
  bool ok = false;
};
const demo_tls_material& shared_demo_tls_material();

class demo_server_process {
 public:
  ~demo_server_process();
  // Starts the server with extra options; waits until its log says it is ready.
  bool start(const std::vector<std::string>& extra = {});
  // SIGTERM, then waits for the exit; returns the exit status (or -1).
  int stop();
  std::string log() const;
  // Waits until the log contains text (the server logs asynchronously to the test's loop).
  bool wait_for_log(const std::string& text, double timeout_s);

  int rpc_port = 0;
  int text_port = 0;
  std::string data_dir;
  pid_t pid() const { return pid_; }

 private:
  bool read_ready_ports();
  pid_t pid_ = -1;
  std::string log_path_;
};

// openssl s_client on 127.0.0.1 trusting the demo CA: stdin from a pipe, stdout to a file.
class s_client_child {
 public:
  ~s_client_child();
  bool start(int port, const std::vector<std::string>& extra = {});
  void send(const std::string& bytes);
  std::string output() const;
  bool wait_for_output(const std::string& text, double timeout_s);
  // Whether the child has ended (the server closed the connection, or it failed).
  bool exited();

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  std::string out_path_;
};
