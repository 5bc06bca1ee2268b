#include "core/files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool make_folder(const char* path, int mode) {
  if (::mkdir(path, static_cast<mode_t>(mode)) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int krel_recursive_mkdir(const char* path, int mode, krel_string_buffer* error_text) {
  if (!path) {
    library_code_notify("Error in krel_recursive_mkdir(), NULL path.", 4, 100);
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
    if (p > start) {
      prefix.append(start, static_cast<size_t>(p - start));
      if (!make_folder(prefix.text(), mode)) {
        if (error_text) error_text->append(prefix.text());
        return 0;
      }
      prefix.append_char('/');
    }
    ++p;
  }
  return 1;
}

int krel_create_and_check_writeable_directory(const char* path, int mode, krel_string_buffer* error_text) {
  if (!path) {
    library_code_notify("Error in krel_create_and_check_writeable_directory(), NULL path.", 4, 100);
    return 0;
  }
  krel_string_buffer probe;
  if (*path) {
    krel_string_buffer folder(path);
    folder.append("/");
    if (!krel_recursive_mkdir(folder.text(), mode, error_text)) return 0;
    probe.append(path).append("/");
  }
  static const char symbols[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  thread_local std::minstd_rand generator{std::random_device{}()};
  probe.append("xx");
  for (int i = 0; i < 6; ++i) probe.append_char(symbols[generator() % 36]);
  probe.append(".qqq");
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
    library_code_notify("Error in krel_filename_get_file_info(), NULL dest.", 4, 100);
    return 0;
  }
  struct stat st {};
  if (!path || ::stat(path, &st) != 0) return 0;
  status->is_folder = S_ISDIR(st.st_mode);
  status->is_file = S_ISREG(st.st_mode);
  status->size = static_cast<int64_t>(st.st_size);
  status->modified = static_cast<int64_t>(st.st_mtime);
  return 1;
}

namespace {
char url_opener[256] = "xdg-open";
}

void krel_http_fork_set_opener(const char* program) {
  safe_strcpy(url_opener, program ? program : "xdg-open", sizeof url_opener);
}

int krel_http_fork(const char* url) {
  krel_string_buffer notice("krel_http_fork() - '");
  notice.append(url).append("'.");
  library_code_notify(notice.text(), 256, 100);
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
  if (child > 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  return 1;
}
