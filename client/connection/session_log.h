// session_log: the plain text of one connection's main output, kept in a dated file of the
// configuration folder's "logs" folder so players keep their history without saving by hand.
// The file is the owner's alone (folder 0700, file 0600, never an existing file or a link), colour
// escapes and control characters are left out, and it stops at a size limit with a closing note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr const char* session_log_folder = "logs";
inline constexpr const char* session_log_limit_note = "\n[session log reached its size limit]\n";

class session_log {
 public:
  static constexpr int64_t default_limit_bytes = 16 * 1024 * 1024;

  explicit session_log(int64_t limit_bytes = default_limit_bytes) : limit_(limit_bytes) {}
  ~session_log() { close(); }
  session_log(const session_log&) = delete;
  session_log& operator=(const session_log&) = delete;

  // Creates <directory>/logs/YYYY-MM-DD_HHMMSS.txt from the local time of unix_seconds (a
  // "_2", "_3" ... before ".txt" when that name exists). Closes any file open before. False after
  // logging when the folder or the file cannot be made.
  bool open(const char* directory, int64_t unix_seconds);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Shown text, escape sequences and all; what is written is its plain text.
  void write_shown(const char* bytes, int length);
  void flush();
  void close();

  int64_t written() const { return written_; }
  bool limit_reached() const { return limit_reached_; }

 private:
  // Writes up to the limit; the closing note follows the last byte that fits.
  void put(const char* text, size_t length);

  FILE* file_ = nullptr;
  std::string path_;
  int64_t limit_;
  int64_t written_ = 0;
  bool limit_reached_ = false;
  // Where an escape sequence split over two writes stands: 0 none, 1 after ESC, 2 in the digits
  // after ESC [.
  int escape_state_ = 0;
};
