// File-system helpers shared by the configuration, soundpack and updater code.
// Paths use "/" as the separator; "\" is accepted as well.
#pragma once

#include <cstdint>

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
