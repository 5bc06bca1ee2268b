// Sends the debug log to a temporary file for the life of a test and reads back what was written.
#pragma once

#include <string>

class log_capture {
 public:
  log_capture();
  ~log_capture();
  // Everything written since construction (or since the last clear).
  std::string text() const;
  void clear();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int saved_level_;
  size_t start_ = 0;
};

// A fresh temporary directory, removed with its contents on destruction.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
