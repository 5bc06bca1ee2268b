#include "client/connection/session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/log.h"

bool session_log::open(const char* directory, int64_t unix_seconds) {
  close();
  if (!directory || !*directory) {
    if (debug_level > 0) log_printf("Error in session_log::open() - no configuration folder.\n");
    return false;
  }
  std::string folder = std::string(directory) + "/" + session_log_folder;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (debug_level > 0) log_printf("Error in session_log::open() - cannot make '%s': %s.\n", folder.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (debug_level > 0) log_printf("Error in session_log::open() - '%s' is not a folder.\n", folder.c_str());
    return false;
  }
  // A folder made by an older run or by hand may let others read the logs.
  if ((info.st_mode & 077) != 0) chmod(folder.c_str(), 0700);

  time_t seconds = static_cast<time_t>(unix_seconds);
  struct tm local {};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &local);
  for (int copy = 1; copy <= 100; ++copy) {
    std::string candidate = folder + "/" + stamp;
    // "_2" sorts after the plain name, so a listing keeps the connections in order.
    if (copy > 1) candidate += "_" + std::to_string(copy);
    candidate += ".txt";
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (debug_level > 0) log_printf("Error in session_log::open() - cannot create '%s': %s.\n", candidate.c_str(), std::strerror(errno));
      return false;
    }
    file_ = fdopen(fd, "w");
    if (!file_) {
      ::close(fd);
      return false;
    }
    path_ = candidate;
    written_ = 0;
    limit_reached_ = false;
    escape_state_ = 0;
    if (debug_level > 1) log_printf("session_log::open() - writing '%s'.\n", path_.c_str());
    return true;
  }
  if (debug_level > 0) log_printf("Error in session_log::open() - every name for %s is taken.\n", stamp);
  return false;
}

void session_log::put(const char* text, size_t length) {
  if (limit_reached_ || length == 0) return;
  const size_t room = size_t(limit_ - written_);
  const size_t kept = length < room ? length : room;
  std::fwrite(text, 1, kept, file_);
  written_ += int64_t(kept);
  if (kept < length) {
    limit_reached_ = true;
    std::fputs(session_log_limit_note, file_);
    std::fflush(file_);
  }
}

void session_log::write_shown(const char* bytes, int length) {
  if (!file_ || !bytes || limit_reached_) return;
  // Plain text is gathered and written a buffer at a time: this runs for every text shown.
  char plain[4096];
  size_t used = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The same reading of escapes as the main output's colour interpreter, so the log holds what
    // the window shows: ESC [ digits and one more byte, or ESC and one byte. Nothing else can
    // open a sequence, so no stray byte can hide the rest of the session.
    if (escape_state_ == 1) {
      escape_state_ = c == '[' ? 2 : 0;
      continue;
    }
    if (escape_state_ == 2) {
      if (c < '0' || c > '9') escape_state_ = 0;
      continue;
    }
    if (c == 0x1b) {
      escape_state_ = 1;
      continue;
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) continue;
    plain[used++] = static_cast<char>(c);
    if (used == sizeof plain) {
      put(plain, used);
      used = 0;
      if (limit_reached_) return;
    }
  }
  put(plain, used);
}

void session_log::flush() {
  if (file_) std::fflush(file_);
}

void session_log::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}
