/*
 * Redirects the debug log into a fresh temporary file for one object's lifetime and reads back
 * only the bytes added after a recorded offset. The destructor closes the log, deletes the file
 * and restores the saved debug_level. temp_dir makes a scratch directory and removes it with its
 * contents afterwards.
 */
#include "tests/support/log_capture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/log.h"

log_capture::log_capture() : saved_level_(debug_level) {
  char name[] = "/tmp/brindlemark-log-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  path_ = name;
  open_logfile(path_.c_str());
  clear();
}

log_capture::~log_capture() {
  close_logfile();
  std::remove(path_.c_str());
  debug_level = saved_level_;
}

std::string log_capture::text() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string all = s.str();
  return all.size() > start_ ? all.substr(start_) : std::string();
}

void log_capture::clear() {
  std::error_code ec;
  auto size = std::filesystem::file_size(path_, ec);
  // text() returns only what lies past this offset; a failed size query counts as offset 0.
  start_ = ec ? 0 : static_cast<size_t>(size);
}

temp_dir::temp_dir() {
  char name[] = "/tmp/brindlemark-test-XXXXXX";
  const char* made = mkdtemp(name);
  path_ = made ? made : "/tmp";
}

temp_dir::~temp_dir() {
  std::error_code ec;
  // The "/tmp" fallback used when mkdtemp fails is never removed.
  if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}
