/*
 * File-system helpers built on POSIX calls: recursive folder creation and a writability probe,
 * stat-based file info, URL opening through a double fork, a lock file held by an
 * open-file-description lock, overridable fopen/fclose hooks, and a replace-by-rename file writer.
 * The writer is used as open(), write, then commit() or abandon(). Both of those close the stream
 * through krel_fclose, so hooks set by krel_set_file_hooks apply to it as well. url_opener and the
 * two hooks are process-wide globals.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// An existing entry counts as success only when it is a folder, so a file with the same name still
// fails.
bool make_folder(const char* path, int mode) {
  if (::mkdir(path, static_cast<mode_t>(mode)) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Creates each folder below the root prefix in turn. The last component is taken as a file name,
// so a folder path must end with a separator: "a/b/c" creates "a" and "a/b" but not "c". On
// failure the path that failed is appended to error_text.
int krel_recursive_mkdir(const char* path, int mode, krel_string_buffer* error_text) {
  if (!path) {
    library_code_notify("Error in krel_recursive_mkdir(), NULL path.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  krel_string_buffer prefix;
  const char* p = path;
  if (is_separator(p[0]) && is_separator(p[1])) {
    // Network path: the server name belongs to the root.
    prefix.append("//");
    p += 2;
    while (*p && !is_separator(*p)) prefix.append_char(*p++);
    prefix.append_char('/');
    if (*p) ++p;
  } else if (is_separator(p[0])) {
    prefix.append_char('/');
    ++p;
  } else {
    const char* q = p;
    while (*q && !is_separator(*q) && *q != ':') ++q;
    // A colon before any separator marks a drive-style prefix, kept as written: "C:\a\f" gives the
    // prefix "C:/" and creates only "C:/a".
    if (*q == ':') {
      prefix.append(p, static_cast<size_t>(q - p + 1));
      p = q + 1;
      if (is_separator(*p)) {
        prefix.append_char('/');
        ++p;
      }
    }
  }
  while (*p) {
    const char* start = p;
    while (*p && !is_separator(*p)) ++p;
    if (!*p) break;  // the last component names a file: not created
    // Empty components from doubled separators are skipped, so "x//y/" creates only "x" and "x/y".
    if (p > start) {
      prefix.append(start, static_cast<size_t>(p - start));
      if (!make_folder(prefix.text(), mode)) {
        if (error_text) error_text->append(prefix.text());
        return 0;
      }
      // Components are rejoined with "/" whatever separator the input used.
      prefix.append_char('/');
    }
    ++p;
  }
  return 1;
}

int krel_create_and_check_writeable_directory(const char* path, int mode, krel_string_buffer* error_text) {
  if (!path) {
    library_code_notify("Error in krel_create_and_check_writeable_directory(), NULL path.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  krel_string_buffer probe;
  if (*path) {
    krel_string_buffer folder(path);
    folder.append("/");
    // The appended "/" makes the recursive call treat the last component as a folder.
    if (!krel_recursive_mkdir(folder.text(), mode, error_text)) return 0;
    probe.append(path).append("/");
  }
  // The probe name is "xx", then six characters from random_name_chars, then ".qqq". An empty path
  // probes the current folder.
  probe.append("xx");
  random_name_chars(probe, 6);
  probe.append(".qqq");
  // O_EXCL makes the probe fail instead of reusing an existing file of the same name.
  int fd = ::open(probe.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error_text) error_text->append(probe.text());
    return 0;
  }
  ::close(fd);
  ::unlink(probe.text());
  return 1;
}

int krel_filename_get_file_info(const char* path, krel_file_info* status) {
  if (!status) {
    library_code_notify("Error in krel_filename_get_file_info(), NULL dest.", krel_notice_sanity, krel_subsystem_core);
    return 0;
  }
  struct stat st {};
  // A null path or a failed stat returns 0 and leaves status untouched. stat follows symbolic
  // links.
  if (!path || ::stat(path, &st) != 0) return 0;
  status->is_folder = S_ISDIR(st.st_mode);
  status->is_file = S_ISREG(st.st_mode);
  status->size = static_cast<int64_t>(st.st_size);
  status->modified = static_cast<int64_t>(st.st_mtime);
  return 1;
}

namespace {
// The name has no slash, so execvp searches PATH for it. A null program restores this default.
char url_opener[256] = "xdg-open";
}

void krel_http_fork_set_opener(const char* program) {
  safe_strcpy(url_opener, program ? program : "xdg-open", sizeof url_opener);
}

int krel_http_fork(const char* url) {
  krel_string_buffer notice("krel_http_fork() - '");
  notice.append(url).append("'.");
  library_code_notify(notice.text(), krel_notice_info, krel_subsystem_core);
  if (!url) return 1;
  krel_string_buffer full;
  if (!std::strstr(url, "://")) full.append("http://");
  full.append(url);
  // Two forks, so the browser launcher is never left as our zombie.
  pid_t child = ::fork();
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      int null_fd = ::open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
      }
      char* const args[] = {url_opener, const_cast<char*>(full.text()), nullptr};
      ::execvp(url_opener, args);
      ::_exit(127);
    }
    ::_exit(0);
  }
  // Reaping the middle child, which exits at once, leaves the grandchild reparented away from this
  // process. A failed fork still returns 1.
  if (child > 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  return 1;
}

krel_lock_handle take_lock_file(const char* path) {
  if (!path) {
    library_code_notify("Error in take_lock_file(), NULL path.", krel_notice_sanity, krel_subsystem_core);
    return krel_invalid_lock_handle;
  }
  int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return krel_invalid_lock_handle;
  // An open-file-description lock conflicts with every other open of the file, in this process
  // too, where a plain fcntl lock would be granted again to the same process.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // release_lock_file unlocks this same 256-byte range.
  lock.l_len = 256;
  // F_OFD_SETLK requires l_pid to be 0.
  lock.l_pid = 0;
  // SETLK does not wait: a lock held elsewhere makes this fail at once.
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    ::close(fd);
    return krel_invalid_lock_handle;
  }
  // Emptied only once held, so a refused taker never touches the holder's file.
  if (::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return krel_invalid_lock_handle;
  }
  // The descriptor is the handle; the lock lasts while it stays open.
  return fd;
}

void release_lock_file(krel_lock_handle handle) {
  if (handle < 0) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 256;
  lock.l_pid = 0;
  ::fcntl(handle, F_OFD_SETLK, &lock);
  ::close(handle);
}

namespace {
// A null hook falls back to the standard call, independently for open and close.
krel_fopen_hook fopen_hook = nullptr;
krel_fclose_hook fclose_hook = nullptr;
}  // namespace

void krel_set_file_hooks(krel_fopen_hook open_hook, krel_fclose_hook close_hook) {
  fopen_hook = open_hook;
  fclose_hook = close_hook;
}

FILE* krel_fopen(const char* path, const char* mode) {
  // A null path or mode returns null without reaching the hook.
  if (!path || !mode) return nullptr;
  return fopen_hook ? fopen_hook(path, mode) : std::fopen(path, mode);
}

int krel_fclose(FILE* file) {
  if (!file) return EOF;
  return fclose_hook ? fclose_hook(file) : std::fclose(file);
}

int krel_chdir(const char* path) { return path && ::chdir(path) == 0 ? 1 : 0; }

int krel_getcwd(char* buffer, int size) {
  // getcwd fails (0) when the path and its terminator don't fit in size bytes.
  if (!buffer || size < 1) return 0;
  return ::getcwd(buffer, static_cast<size_t>(size)) ? 1 : 0;
}

int krel_remove(const char* path) { return path && std::remove(path) == 0 ? 1 : 0; }

namespace {

// Makes a rename durable: the folder's entry is synced as well as the file's data.
void sync_parent_folder(const char* path) {
  char folder[4096];
  safe_strcpy(folder, path, sizeof folder);
  char* slash = std::strrchr(folder, '/');
  // "/a/f" syncs "/", "dir/f" syncs "dir", and a bare "f" syncs ".".
  if (slash == folder) slash[1] = 0;
  else if (slash) *slash = 0;
  else std::strcpy(folder, ".");
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures here are ignored, because the rename has already happened.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

krel_atomic_file_writer::krel_atomic_file_writer(const char* final_path) {
  final_path_[0] = 0;
  temp_path_[0] = 0;
  // A null path leaves both names empty, so open() returns null and commit() returns 0.
  if (!final_path) return;
  std::snprintf(final_path_, sizeof final_path_, "%s", final_path);
  // One temporary name per process, so two clients saving the same file never share one.
  std::snprintf(temp_path_, sizeof temp_path_, "%s.%ld.tmp", final_path_, static_cast<long>(::getpid()));
}

// Destroying without commit() discards the temporary file. After commit() file_ is null, so
// nothing is removed.
krel_atomic_file_writer::~krel_atomic_file_writer() { abandon(); }

const char* krel_atomic_file_writer::final_path() const { return final_path_; }
const char* krel_atomic_file_writer::temp_path() const { return temp_path_; }

FILE* krel_atomic_file_writer::open() {
  // Repeated calls return the same stream. "wb" truncates a temporary left by an earlier process
  // with the same id.
  if (file_) return file_;
  if (!final_path_[0]) return nullptr;
  file_ = krel_fopen(temp_path_, "wb");
  return file_;
}

int krel_atomic_file_writer::commit() {
  if (!file_) return 0;
  FILE* file = file_;
  // file_ is cleared first so abandon() and the destructor never close this stream again, whatever
  // the outcome.
  file_ = nullptr;
  bool ok = std::fflush(file) == 0 && !std::ferror(file);
  int fd = ::fileno(file);
  // fsync pushes the data to disk before the rename exposes it.
  if (ok && fd >= 0) ok = ::fsync(fd) == 0;
  // The stream is closed even after an earlier failure. Each remaining step runs only while the
  // previous ones worked.
  if (krel_fclose(file) != 0) ok = false;
  if (ok) ok = std::rename(temp_path_, final_path_) == 0;
  if (!ok) {
    std::remove(temp_path_);
    return 0;
  }
  sync_parent_folder(final_path_);
  return 1;
}

void krel_atomic_file_writer::abandon() {
  // Without an open stream nothing is removed, so calls after the first do nothing.
  if (!file_) return;
  krel_fclose(file_);
  file_ = nullptr;
  std::remove(temp_path_);
}
