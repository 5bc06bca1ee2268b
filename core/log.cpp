#include "core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/clock.h"
#include "core/string_buffer.h"

int debug_level = 1;

namespace {

struct krel_logfile_manager {
  // Opening, switching and closing; recursive because a notice raised while switching writes to
  // the log, which may auto-open it.
  std::recursive_mutex mutex;
  bool redirect_warnings = true;
  krel_signal_safe_logfile log;
  krel_string_buffer current_name;
};

krel_logfile_manager& manager() {
  // Constructed on first use, so logging works from any static constructor; never destroyed, so a
  // detached worker that logs while the process exits never meets a destroyed log.
  static auto* instance = new krel_logfile_manager;
  return *instance;
}

using manager_lock = std::lock_guard<std::recursive_mutex>;

std::atomic<int> stdout_descriptor{STDOUT_FILENO};
// Per thread: a notice printed on one thread is no re-entry on another.
thread_local bool notify_reentry = false;
thread_local bool open_null_reported = false;
std::atomic<krel_deferred_notice_poster> deferred_poster{nullptr};

// How deeply writes of one file nest on this thread; a thread rarely nests more than two files.
struct write_nesting {
  const krel_signal_safe_logfile* file = nullptr;
  int depth = 0;
};
thread_local write_nesting nestings[4];
thread_local int nesting_overflow = 0;

int& nesting_of(const krel_signal_safe_logfile* file) {
  for (auto& n : nestings) {
    if (n.depth > 0 && n.file == file) return n.depth;
  }
  for (auto& n : nestings) {
    if (n.depth == 0) {
      n.file = file;
      return n.depth;
    }
  }
  return nesting_overflow;
}

int auto_open() {
  auto& m = manager();
  manager_lock lock(m.mutex);
  // Another thread may have opened it while this one waited.
  if (m.log.is_open()) return 1;
  return m.log.open_stdout(m.redirect_warnings ? "(warning - auto open of stdout for logging)\n" : nullptr);
}

int switch_logfile(const char* name) {
  auto& m = manager();
  manager_lock lock(m.mutex);
  bool was_open = m.log.is_open();
  bool was_stdout = m.log.is_stdout();
  krel_string_buffer old_name(m.current_name.text());
  if (was_open && m.redirect_warnings) {
    krel_string_buffer line;
    line.append("(warning - opening new logfile '").append(name).append("', automatically closing this one)\n");
    m.log.write(line.text());
  }
  // The redirect warning heads the new file, before any other thread's text can reach it.
  krel_string_buffer first;
  if (m.redirect_warnings && was_open) {
    if (was_stdout) {
      first.append("(warning - output redirected from previously opened stdout)\n");
    } else {
      first.append("(warning - output redirected from previous logfile '").append(old_name.text()).append("')\n");
    }
  }
  const char* first_text = first.empty() ? nullptr : first.text();
  int ok = name ? m.log.open(name, first_text) : m.log.open_stdout(first_text);
  m.current_name.reset();
  if (!ok) {
    // A failed open still ends the old file, as it always has.
    m.log.close();
    return 0;
  }
  if (name) m.current_name.append(name);
  return 1;
}

// Local time as fourteen digits, seconds taken from the program clock.
void format_timestamp(char (&out)[64]) {
  time_t seconds = static_cast<time_t>(now_ms() / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void print_notice(const char* text, int categories, int subsystem) {
  static const char* const suffixes[] = {".hardfail", ".softfail", ".sanity", ".perf", ".ferr",
                                         ".fwarn", ".perr", ".pwarn", ".info", ".debug"};
  krel_string_buffer prefix(notice_subsystem_name(subsystem));
  for (int bit = 0; bit < 10; ++bit) {
    if (categories & (1 << bit)) prefix.append(suffixes[bit]);
  }
  notice_level_gate(prefix.text(), text, categories);
}

bool write_all(int handle, const char* text) {
  if (!text) return true;
  size_t length = std::strlen(text);
  return ::write(handle, text, length) == static_cast<ssize_t>(length);
}

}  // namespace

int krel_signal_safe_logfile::open(const char* name, const char* first_text) {
  if (!name) {
    if (!open_null_reported) {
      open_null_reported = true;
      library_code_notify("Error in krel_signal_safe_logfile::open(), NULL filename.", 4, 109);
      open_null_reported = false;
    }
    return 0;
  }
  // Every open starts an empty log: writing over an older file without truncating it would leave
  // the older log's tail after a shorter new one, one misleading file of two runs.
  int handle = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (handle < 0) {
    close();
    return 0;
  }
  write_all(handle, first_text);
  install(handle, false);
  return 1;
}

int krel_signal_safe_logfile::open_stdout(const char* first_text) {
  int handle = stdout_descriptor.load();
  if (handle < 0) {
    close();
    return 0;
  }
  write_all(handle, first_text);
  install(handle, true);
  return 1;
}

void krel_signal_safe_logfile::close() { install(-1, false); }

void krel_signal_safe_logfile::install(int handle, bool is_stdout) {
  std::lock_guard<std::mutex> lock(switch_mutex_);
  slot& old = slots_[current_.load()];
  slot& next = slots_[1 - current_.load()];
  next.handle.store(handle);
  next.is_stdout.store(is_stdout);
  current_.store(static_cast<int>(&next - slots_));
  int old_handle = old.handle.load();
  if (old_handle >= 0 && !old.is_stdout.load()) old.retired.push_back(old_handle);
  if (old.retired.empty()) return;
  // A writer pins a slot and then checks that it is still current before it reads the handle,
  // so once the old slot's count is seen at zero after the switch, nobody writes through any
  // handle it held. Writes are single system calls; a writer nested on this very thread, or one
  // stuck far longer, leaves the handle to the next time this slot is left.
  bool nested_here = depth() > 0;
  for (int waited = 0; !nested_here && old.writers.load() != 0 && waited < 1000; ++waited) usleep(1000);
  if (old.writers.load() != 0) return;
  for (int retired : old.retired) ::close(retired);
  old.retired.clear();
}

int krel_signal_safe_logfile::depth() const {
  for (const auto& n : nestings) {
    if (n.depth > 0 && n.file == this) return n.depth;
  }
  return 0;
}

int krel_signal_safe_logfile::write(const char* text) {
  if (!is_open()) return 0;
  int& depth = nesting_of(this);
  ++depth;
  struct unnest {
    int& depth;
    ~unnest() { --depth; }
  } leave{depth};
  if (depth == recursion_limit) {
    library_code_notify("Error in krel_signal_safe_logfile::write(), recursion limiter triggered.", 2, 109);
  }
  if (depth > recursion_limit) return 0;
  if (!text) text = "(null)";
  size_t length = std::strlen(text);
  slot* pinned = nullptr;
  while (true) {
    int index = current_.load();
    slots_[index].writers.fetch_add(1);
    if (current_.load() == index) {
      pinned = &slots_[index];
      break;
    }
    slots_[index].writers.fetch_sub(1);
  }
  int handle = pinned->handle.load();
  long written = handle >= 0 ? os_write(handle, text, length) : -1;
  pinned->writers.fetch_sub(1);
  if (handle < 0) return 0;
  if (written == static_cast<long>(length)) {
    write_failure_reported_.store(false);
    return 1;
  }
  if (!write_failure_reported_.exchange(true)) {
    library_code_notify("Error in krel_signal_safe_logfile::write(), write failed.", 2, 109);
  }
  return 0;
}

long krel_signal_safe_logfile::os_write(int handle, const char* text, unsigned long length) {
  return static_cast<long>(::write(handle, text, length));
}

int log_write(const char* text) {
  auto& m = manager();
  if (!m.log.is_open() && !auto_open()) return 0;
  return m.log.write(text);
}

int log_printf(const char* format, ...) {
  char buffer[10240];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return log_write(buffer);
}

int log_line(const char* text) {
  char stamp[64];
  format_timestamp(stamp);
  // One write, so a line from another thread never lands inside this one.
  krel_string_buffer line(stamp);
  line.append(": ").append(text ? text : "(null)").append("\n");
  return log_write(line.text());
}

int open_logfile(const char* name) {
  if (!switch_logfile(name)) return 0;
  log_line("Opening logfile.");
  return 1;
}

int close_logfile() {
  auto& m = manager();
  manager_lock lock(m.mutex);
  log_line("Closing logfile.");
  if (!m.log.is_open()) return 0;
  m.log.close();
  m.current_name.reset();
  return 1;
}

int logfile_is_open() { return manager().log.is_open() ? 1 : 0; }

const char* logfile_name() {
  auto& m = manager();
  manager_lock lock(m.mutex);
  return m.current_name.empty() ? nullptr : m.current_name.text();
}

const char* notice_subsystem_name(int subsystem) {
  struct entry {
    int code;
    const char* name;
  };
  static const entry table[] = {
      {100, "krel_core"}, {101, "krel_socket"}, {102, "krel_http"}, {103, "krel_json_parse"},
      {104, "krel_ssl"}, {105, "krel_xml"}, {106, "krel_threads"}, {107, "krel_oggdec"},
      {108, "krel_bulk_allocate"}, {109, "krel_sigsafe_logfile"}, {110, "krel_http_download"},
      {111, "krel_updater"}, {112, "krel_http_verify_list"}, {113, "krel_threaded_socket"},
      {114, "krel_ldesc_editor"}, {115, "krel_vnum_list"}, {116, "krel_win32"},
      {200, "krel_rpc_basic_framer"}, {201, "krel_rpc_proto_framer"}, {202, "krel_rpc_channel_base"},
      {203, "krel_rpc_auth_channel"}, {204, "krel_rpc_channel_interface"}, {300, "krel_server_main"},
      {301, "krel_server_socket"}, {302, "krel_server_socket_filter"},
      {303, "krel_server_socket_http_base"}, {304, "krel_server_email_queue"},
      {305, "krel_server_socket_http_link"}, {306, "krel_server_rpc_socket"},
      {307, "krel_server_rpc_channel"}, {400, "krel_server_help_system"}, {401, "krel_server_name_gen"},
      {402, "krel_server_mudmail_system"}, {403, "krel_server_name_exclude_list"},
      {404, "krel_server_event_log"}, {500, "krel_player_account"}, {501, "krel_player_account_manager"},
      {502, "krel_version_tag_list"}, {503, "krel_client_account_repository"},
      {600, "krel_webserver_base"}, {601, "krel_webserver_login_session"},
      {602, "krel_webserver_shopping_cart"}, {603, "krel_webserver_stripe_charge"},
      {700, "krel_mud_player_channels"}, {800, "krel_client_logger"}, {801, "krel_client_configdir"},
      {802, "krel_client_audio_playout"}, {900, "krel_rsalib"}, {1000, "krel_universe_base"},
      {1001, "krel_universe_gen"}, {1002, "krel_universe_display"}, {1003, "krel_universe_live"},
  };
  for (const auto& e : table) {
    if (e.code == subsystem) return e.name;
  }
  return "krel_unknown";
}

void notice_level_gate(const char* prefix, const char* text, int categories) {
  constexpr bool output_on = true;
  constexpr int suppression_mask = 0;
  if (!output_on) return;
  int remaining = categories & ~suppression_mask;
  if (!remaining) return;
  int threshold = (remaining & krel_notice_info) ? 3 : 1;
  if (debug_level >= threshold) log_printf("%s %s\n", prefix, text ? text : "(null)");
}

void library_code_notify(const char* text, int categories, int subsystem) {
  if (notify_reentry) {
    log_line("Warning in library_code_notify(), reentry lock violated.  String was:  ");
    log_line(text);
    return;
  }
  notify_reentry = true;
  if (subsystem == 108) {
    if (categories & (krel_notice_hardfail | krel_notice_softfail | krel_notice_sanity)) {
      char stamp[64];
      format_timestamp(stamp);
      krel_string_buffer line(stamp);
      line.append(": bulk_alloc ").append(text).append("\n");
      log_write(line.text());
      log_line("library_code_notify - Error in bulk allocator, system is probably going down.");
    }
    notify_reentry = false;
    if (krel_deferred_notice_poster poster = deferred_poster.load()) {
      poster(text, categories, subsystem);
    } else {
      print_deferred_notice(text, categories, subsystem);
    }
    return;
  }
  print_notice(text, categories, subsystem);
  notify_reentry = false;
}

void print_deferred_notice(const char* text, int categories, int subsystem) {
  if (notify_reentry) {
    log_line("Warning in library_code_notify(), reentry lock violated.  String was:  ");
    log_line(text);
    return;
  }
  notify_reentry = true;
  print_notice(text, categories, subsystem);
  notify_reentry = false;
}

void set_deferred_notice_poster(krel_deferred_notice_poster poster) { deferred_poster = poster; }

void log_set_stdout_descriptor(int fd) {
  auto& m = manager();
  manager_lock lock(m.mutex);
  if (m.log.is_stdout()) m.log.close();
  stdout_descriptor = fd;
}
