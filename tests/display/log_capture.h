// Collects what the code under test writes to the debug log, for checking its notices.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"

class log_capture {
 public:
  // mkstemp makes a unique file, and its descriptor is closed because only the path is needed for
  // the log. The previous debug level is saved for the destructor to restore.
  explicit log_capture(int level = 3) : saved_level_(debug_level) {
    char name[] = "/tmp/display_log_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    open_logfile(path_.c_str());
    debug_level = level;
  }
  ~log_capture() {
    close_logfile();
    std::remove(path_.c_str());
    debug_level = saved_level_;
  }
  // Re-reads the whole file on every call, so each check sees everything logged since the capture
  // began.
  std::string text() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool contains(const std::string& what) const { return text().find(what) != std::string::npos; }

 private:
  int saved_level_;
  std::string path_;
};
