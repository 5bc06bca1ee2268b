// The per-user configuration directory: found once at boot and made the working directory.
#pragma once

class krel_string_buffer;

int krel_client_set_up_config_directory(const char* base_name);
int krel_client_cd_to_config_directory(const char* base_name, krel_string_buffer* reason);
// The directory's path, or null before set-up.
const char* krel_client_config_directory();
// Forget the directory (tests only).
void krel_client_reset_config_directory_for_test();
