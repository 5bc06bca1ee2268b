// The debug log: level-gated messages, timestamped lines and library notices, all written
// through one signal-safe writer (one write call per piece of text, no buffering, no lock taken
// to write). Any thread may write; opening, switching and closing the file are serialised, and a
// switch never leaves another thread's text going to a closed or reused descriptor.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

extern int debug_level;

int log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int log_write(const char* text);
int log_line(const char* text);
int open_logfile(const char* name);  // null name: standard output
int close_logfile();
int logfile_is_open();
const char* logfile_name();

// Library notice entry point: text, category mask (bits below), subsystem code.
void library_code_notify(const char* text, int categories, int subsystem);
void notice_level_gate(const char* prefix, const char* text, int categories);
const char* notice_subsystem_name(int subsystem);

enum krel_notice_category {
  krel_notice_hardfail = 1,
  krel_notice_softfail = 2,
  krel_notice_sanity = 4,
  krel_notice_perf = 8,
  krel_notice_ferr = 16,
  krel_notice_fwarn = 32,
  krel_notice_perr = 64,
  krel_notice_pwarn = 128,
  krel_notice_info = 256,
  krel_notice_debug = 512,
};

// The subsystem a library notice comes from; the number is what the notice tables have always used.
enum krel_notice_subsystem {
  krel_subsystem_core = 100,
  krel_subsystem_socket = 101,
  krel_subsystem_http = 102,
  krel_subsystem_json_parse = 103,
  krel_subsystem_ssl = 104,
  krel_subsystem_xml = 105,
  krel_subsystem_threads = 106,
  krel_subsystem_oggdec = 107,
  krel_subsystem_bulk_allocate = 108,
  krel_subsystem_sigsafe_logfile = 109,
  krel_subsystem_http_download = 110,
  krel_subsystem_updater = 111,
  krel_subsystem_http_verify_list = 112,
  krel_subsystem_threaded_socket = 113,
  krel_subsystem_rpc_basic_framer = 200,
  krel_subsystem_rpc_proto_framer = 201,
  krel_subsystem_rpc_channel_base = 202,
  krel_subsystem_rpc_auth_channel = 203,
  krel_subsystem_rpc_channel_interface = 204,
  krel_subsystem_server_main = 300,
  krel_subsystem_server_socket = 301,
  krel_subsystem_server_socket_filter = 302,
  krel_subsystem_server_rpc_socket = 306,
  krel_subsystem_server_rpc_channel = 307,
  krel_subsystem_client_logger = 800,
  krel_subsystem_client_configdir = 801,
  krel_subsystem_client_audio_playout = 802,
  krel_subsystem_rsalib = 900,
};

// The lowest layer: an OS file handle, written with one write() per text. Writers on any thread
// take no lock: each pins the slot that holds the handle it writes through, and a switch to
// another file puts the new handle in the other slot and closes the old one only once no writer
// holds it, so a text never goes to a closed descriptor or to whatever file reused its number.
class krel_signal_safe_logfile {
 public:
  virtual ~krel_signal_safe_logfile() = default;
  static constexpr int recursion_limit = 25;

  // first_text, when given, is written to the new file before any other writer can reach it.
  int open(const char* name, const char* first_text = nullptr);
  int open_stdout(const char* first_text = nullptr);
  int write(const char* text);
  void close();
  bool is_open() const { return slots_[current_.load()].handle.load() >= 0; }
  bool is_stdout() const { return slots_[current_.load()].is_stdout.load(); }
  // Writes of this file nested on the calling thread.
  int depth() const;

 protected:
  // The one operating-system write per text; a seam for tests that nest writes.
  virtual long os_write(int handle, const char* text, unsigned long length);

 private:
  struct slot {
    std::atomic<int> handle{-1};
    std::atomic<bool> is_stdout{false};
    std::atomic<int> writers{0};
    // Handles this slot held that a writer still used when they were replaced; closed the next
    // time the slot is left with no writer (guarded by switch_mutex_).
    std::vector<int> retired;
  };
  // Puts handle in the other slot, makes that one current and closes the old handle once no
  // writer holds it.
  void install(int handle, bool is_stdout);

  slot slots_[2];
  std::atomic<int> current_{0};
  std::atomic<bool> write_failure_reported_{false};
  std::mutex switch_mutex_;
};

// The bulk allocator's notices are printed later from the main loop, because it may run where
// printing is unsafe. The event queue installs the poster; without one the notice prints at once.
using krel_deferred_notice_poster = void (*)(const char* text, int categories, int subsystem);
void set_deferred_notice_poster(krel_deferred_notice_poster poster);
// Prints a notice as the deferred event does (sets the reentry flag while printing).
void print_deferred_notice(const char* text, int categories, int subsystem);

// Test seam: where "standard output" goes (a descriptor, or -1 for none).
void log_set_stdout_descriptor(int fd);
