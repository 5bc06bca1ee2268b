// Shared pieces of the network tests: a recording socket subclass, a loop driver, loopback
// listeners, a test certificate authority made at run time and an openssl s_server peer.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/socket_filter.h"
#include "net/socket_writeable.h"

// What a recording socket saw; outlives the socket, which the registry destroys.
struct socket_record {
  bool connected = false;
  bool destroyed = false;
  int connect_failures = 0;
  std::string connect_failure;
  std::vector<std::string> closes;  // "delayed: reason" / "failed: reason", in order
  std::string received;
  int input_calls = 0;
  int ticks = 0;
};

// A text-connection-like socket: output through an accumulator, input appended to the record.
// A failed connect ends in transport_failed, as the client's own sockets do.
class recording_socket : public krel_server_socket_writeable {
 public:
  recording_socket(socket_record* record, int port, bool tls);
  ~recording_socket() override;

  const char* display_name() override { return peer_address_text; }
  const char* kind_name() override { return "test"; }
  void process_input() override { ++record_->input_calls; }
  void tick_second() override { ++record_->ticks; }
  int write_text(const char* text) override { return accumulator_->write_text(text); }
  int write_bytes(const void* data, int length) { return accumulator_->write_bytes(data, length); }
  void do_delayed_close(const char* reason) override;
  void do_transport_failed_close(const char* reason) override;
  void start_connection_success() override { record_->connected = true; }
  void start_connection_failed(const char* reason) override;
  const char* pre_write_failure() override;
  krel_socket_buffer* next_outgoing_frame() override;
  void read_connected() override;

  krel_data_queue& output() { return accumulator_->queue; }
  // Called from do_transport_failed_close, to try a close from inside a close notification.
  std::function<void(recording_socket*)> on_failed_close;

 private:
  socket_record* record_;
  krel_server_socket_filter_accumulator* accumulator_;
};

// Runs main-loop iterations (about 1 ms apart, or paced) until done() or timeout_s seconds pass.
bool run_loop_until(const std::function<bool()>& done, double timeout_s = 30.0, int pace_ms = 1);
// Destroys whatever the registry still holds and checks nothing is left.
void drain_registry();

// A loopback TCP listener on a free port.
struct loopback_listener {
  explicit loopback_listener(int backlog = 16);
  ~loopback_listener();
  int accept_one(int timeout_ms = 30000);  // returns the descriptor or -1
  int fd = -1;
  int port = 0;
};
// A port on 127.0.0.1 where nothing listens (bound and closed again).
int unused_loopback_port();

// A certificate authority and certificates made with the openssl command in a temp folder.
struct test_pki {
  std::string dir;
  std::string ca_pem;           // the CA the client trusts
  std::string server_pem, server_key;  // localhost / 127.0.0.1, signed by the CA
  std::string rogue_pem, rogue_key;    // same names, signed by another CA
  bool ok = false;
};
const test_pki& shared_test_pki();

// An openssl s_server child on 127.0.0.1: stdin from a pipe, stdout to a file.
class s_server_process {
 public:
  // extra: further options (-quiet etc.). Waits until the port accepts connections.
  bool start(const std::string& cert, const std::string& key, const std::vector<std::string>& extra);
  ~s_server_process();
  void write_stdin(const std::string& data);
  std::string output() const;  // what the server received and printed to stdout
  void stop();
  void signal(int number);
  int port = 0;
  pid_t pid = -1;

 private:
  int stdin_fd_ = -1;
  std::string out_path_;
};

std::string sha256_hex(const std::string& data);
std::string random_bytes(size_t count, unsigned seed);
