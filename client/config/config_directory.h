// The per-user configuration directory: found once at boot and made the working directory.
#pragma once

class krel_string_buffer;

int krel_client_set_up_config_directory(const char* base_name);
int krel_client_cd_to_config_directory(const char* base_name, krel_string_buffer* reason);
// The directory's path, or null before set-up.
const char* krel_client_config_directory();
// Creates the folder if needed (owner only) and proves a file can be made in it, raising the
// "Checking config directory: " notice. Used for the directory itself and for "char_configs".
int krel_client_check_config_directory(const char* path);
// Forget the directory (tests only).
void krel_client_reset_config_directory_for_test();
