// The per-user configuration directory: found once at boot and made the working directory. Its
// path is then kept by the system configuration (krel_client_system_config::config_directory),
// through which everything that reads or writes in it finds it.
#pragma once

#include <string>

class krel_string_buffer;

// Chooses the directory for base_name, creates it if needed and checks it is writable; its path,
// or "" when none could be set up (the reason is a notice).
std::string krel_client_set_up_config_directory(const char* base_name);
// The same, then makes it the working directory; "" with the reason appended on failure.
std::string krel_client_cd_to_config_directory(const char* base_name, krel_string_buffer* reason);
// Creates the folder if needed (owner only) and proves a file can be made in it, raising the
// "Checking config directory: " notice. Used for the directory itself and for "char_configs".
int krel_client_check_config_directory(const char* path);
