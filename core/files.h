// File-system helpers shared by the configuration, soundpack and updater code.
// Paths use "/" as the separator; "\" is accepted as well.
#pragma once

#include <cstdint>
#include <cstdio>

class krel_string_buffer;

struct krel_file_info {
  bool is_folder = false;
  bool is_file = false;
  int64_t size = 0;
  int64_t modified = 0;
};

int krel_recursive_mkdir(const char* path, int mode, krel_string_buffer* error_text);
int krel_create_and_check_writeable_directory(const char* path, int mode, krel_string_buffer* error_text);
int krel_filename_get_file_info(const char* path, krel_file_info* status);

// Opens the URL with the desktop's default handler (xdg-open), as one argument and never through a
// shell, so nothing in the URL can run a command. Always returns 1.
int krel_http_fork(const char* url);
// The program started by krel_http_fork (tests point it at a recorder).
void krel_http_fork_set_opener(const char* program);

// Cross-process lock file: created (emptied) and its first 256 bytes locked for writing. The lock
// belongs to the open file, so a second taker is refused whether it is another process or another
// descriptor of this one. Returns the handle, or krel_invalid_lock_handle.
using krel_lock_handle = int;
inline constexpr krel_lock_handle krel_invalid_lock_handle = -1;
krel_lock_handle take_lock_file(const char* path);
// Unlocks and closes; the file stays on disk.
void release_lock_file(krel_lock_handle handle);

// Process-wide replacements for opening and closing C file streams, set before any thread starts.
// All configuration, soundpack and updater file access goes through krel_fopen / krel_fclose.
using krel_fopen_hook = FILE* (*)(const char* path, const char* mode);
using krel_fclose_hook = int (*)(FILE* file);
void krel_set_file_hooks(krel_fopen_hook open_hook, krel_fclose_hook close_hook);
FILE* krel_fopen(const char* path, const char* mode);
int krel_fclose(FILE* file);

// Thin wrappers; 1 on success, 0 on failure (errno tells why).
int krel_chdir(const char* path);
int krel_getcwd(char* buffer, int size);
int krel_remove(const char* path);

// Replaces a file without ever leaving it truncated: the new content goes to a temporary file in
// the same folder, is flushed to the disk, and is renamed over the old file only when every write
// worked. Until commit() succeeds the old file is untouched.
class krel_atomic_file_writer {
 public:
  explicit krel_atomic_file_writer(const char* final_path);
  ~krel_atomic_file_writer();
  krel_atomic_file_writer(const krel_atomic_file_writer&) = delete;
  krel_atomic_file_writer& operator=(const krel_atomic_file_writer&) = delete;

  // The stream to write, or null when the temporary file could not be created.
  FILE* open();
  // Flushes, syncs, closes and renames into place. 1 on success; on any failure the temporary
  // file is removed and the old file stays as it was.
  int commit();
  // Drops the new content.
  void abandon();

  const char* final_path() const;
  const char* temp_path() const;

 private:
  char final_path_[4096];
  char temp_path_[4200];
  FILE* file_ = nullptr;
};
