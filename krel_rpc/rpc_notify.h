// Formats a library notice of the RPC layers and raises it through library_code_notify.
#pragma once

#include <string>

void krel_rpc_notify(int categories, int subsystem, const char* format, ...) __attribute__((format(printf, 3, 4)));
void krel_rpc_notify_text(int categories, int subsystem, const std::string& text);

// Subsystem codes of the RPC layers' notices.
enum krel_rpc_subsystem {
  krel_subsystem_line_framer = 200,
  krel_subsystem_rpc_channel = 201,
  krel_subsystem_rpc_auth = 203,
  krel_subsystem_rpc_interface = 204,
  krel_subsystem_rpc_socket = 306,
  krel_subsystem_rpc_keys = 900,
};
