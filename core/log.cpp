#include "core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "core/string_buffer.h"

int debug_level = 1;

namespace {

struct krel_logfile_manager {
  bool redirect_warnings = true;
  krel_signal_safe_logfile log;
  krel_string_buffer current_name;
  krel_string_buffer auto_open_name;
};

krel_logfile_manager& manager() {
  // Constructed on first use, so logging works from any static constructor.
  static krel_logfile_manager instance;
  return instance;
}

int stdout_descriptor = STDOUT_FILENO;
bool notify_reentry = false;
bool open_null_reported = false;
krel_deferred_notice_poster deferred_poster = nullptr;

int auto_open() {
  auto& m = manager();
  if (!m.auto_open_name.empty() && m.log.open(m.auto_open_name.text())) {
    m.current_name = m.auto_open_name;
  }
  if (!m.log.is_open()) {
    if (!m.log.open_stdout()) return 0;
  }
  if (m.redirect_warnings) {
    krel_string_buffer line;
    if (m.log.is_stdout() && !m.auto_open_name.empty()) {
      line.append("(warning - failed auto open of logfile '").append(m.auto_open_name.text())
          .append("', falling back to stdout)\n");
    } else if (m.log.is_stdout()) {
      line.append("(warning - auto open of stdout for logging)\n");
    } else {
      line.append("(warning - auto open of logfile '").append(m.auto_open_name.text()).append("')\n");
    }
    m.log.write(line.text());
  }
  return 1;
}

int switch_logfile(const char* name) {
  auto& m = manager();
  bool was_open = m.log.is_open();
  bool was_stdout = m.log.is_stdout();
  krel_string_buffer old_name(m.current_name.text());
  if (was_open) {
    if (m.redirect_warnings) {
      krel_string_buffer line;
      line.append("(warning - opening new logfile '").append(name).append("', automatically closing this one)\n");
      m.log.write(line.text());
    }
    m.log.close();
    m.current_name.reset();
  }
  int ok = name ? m.log.open(name) : m.log.open_stdout();
  if (!ok) return 0;
  if (m.redirect_warnings && was_open) {
    krel_string_buffer line;
    if (was_stdout) {
      line.append("(warning - output redirected from previously opened stdout)\n");
    } else {
      line.append("(warning - output redirected from previous logfile '").append(old_name.text()).append("')\n");
    }
    m.log.write(line.text());
  }
  m.current_name.reset();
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

}  // namespace

int krel_signal_safe_logfile::open(const char* name) {
  if (!name) {
    if (!open_null_reported) {
      open_null_reported = true;
      library_code_notify("Error in krel_signal_safe_logfile::open(), NULL filename.", 4, 109);
      open_null_reported = false;
    }
    return 0;
  }
  close();
  // Every open starts an empty log: writing over an older file without truncating it would leave
  // the older log's tail after a shorter new one, one misleading file of two runs.
  handle_ = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  return handle_ >= 0 ? 1 : 0;
}

int krel_signal_safe_logfile::open_stdout() {
  close();
  if (stdout_descriptor < 0) return 0;
  handle_ = stdout_descriptor;
  is_stdout_ = true;
  return 1;
}

void krel_signal_safe_logfile::close() {
  if (handle_ >= 0 && !is_stdout_) ::close(handle_);
  handle_ = -1;
  is_stdout_ = false;
}

int krel_signal_safe_logfile::write(const char* text) {
  if (handle_ < 0) return 0;
  ++depth_;
  if (depth_ == recursion_limit) {
    library_code_notify("Error in krel_signal_safe_logfile::write(), recursion limiter triggered.", 2, 109);
  }
  if (depth_ > recursion_limit) {
    --depth_;
    return 0;
  }
  if (!text) text = "(null)";
  size_t length = std::strlen(text);
  long written = os_write(text, length);
  if (written == static_cast<long>(length)) {
    write_failure_reported_ = false;
    --depth_;
    return 1;
  }
  if (!write_failure_reported_) {
    write_failure_reported_ = true;
    library_code_notify("Error in krel_signal_safe_logfile::write(), write failed.", 2, 109);
  }
  --depth_;
  return 0;
}

long krel_signal_safe_logfile::os_write(const char* text, unsigned long length) {
  return static_cast<long>(::write(handle_, text, length));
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
  log_write(stamp);
  log_write(": ");
  log_write(text ? text : "(null)");
  return log_write("\n");
}

int open_logfile(const char* name) {
  if (!switch_logfile(name)) return 0;
  log_line("Opening logfile.");
  return 1;
}

int close_logfile() {
  log_line("Closing logfile.");
  auto& m = manager();
  if (!m.log.is_open()) return 0;
  m.log.close();
  m.current_name.reset();
  return 1;
}

int logfile_is_open() { return manager().log.is_open() ? 1 : 0; }

const char* logfile_name() {
  auto& m = manager();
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
    if (deferred_poster) {
      deferred_poster(text, categories, subsystem);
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
  if (m.log.is_stdout()) m.log.close();
  stdout_descriptor = fd;
}

void log_set_auto_open_name(const char* name) {
  auto& m = manager();
  m.auto_open_name.reset();
  if (name) m.auto_open_name.append(name);
}
