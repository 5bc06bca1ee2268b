// Captures the debug log in a temporary file for the runtime tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/log.h"

class LogCapture {
 public:
  LogCapture() {
    // mkstemp needs a writable name ending in XXXXXX and creates the file; the descriptor is
    // closed because open_logfile opens the file again by name.
    std::snprintf(path_, sizeof path_, "/tmp/runtime_pool_log_XXXXXX");
    int fd = mkstemp(path_);
    if (fd >= 0) close(fd);
    saved_level_ = debug_level;
    // Level 3 lets the pool notices that the runtime tests look for reach the file.
    debug_level = 3;
    open_logfile(path_);
  }
  ~LogCapture() {
    // Closes the log before the level is restored and the file deleted.
    close_logfile();
    debug_level = saved_level_;
    unlink(path_);
  }
  // Reads the file again from its name on each call; if it cannot be opened the result is empty.
  std::string text() const {
    std::string out;
    if (FILE* f = std::fopen(path_, "rb")) {
      char chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
      std::fclose(f);
    }
    return out;
  }

 private:
  char path_[64];
  int saved_level_;
};

