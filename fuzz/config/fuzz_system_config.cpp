// A system configuration file through load_system_config_file: the file is served from memory by
// the file-open hook, so each input is one whole load (header line, elements, unknown tags).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/config/config_directory.h"
#include "client/config/system_config.h"
#include "core/files.h"
#include "core/log.h"

namespace {

const uint8_t* input_data = nullptr;
size_t input_size = 0;

FILE* open_input(const char*, const char* mode) {
  if (mode[0] != 'r') return nullptr;  // a load never writes
  if (input_size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<uint8_t*>(input_data), input_size, "rb");
}

std::string set_up() {
  debug_level = 0;
  char folder[] = "/tmp/fuzz_system_config_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  setenv("APPDATA", folder, 1);
  std::string directory = krel_client_set_up_config_directory("Brindlemark");
  if (directory.empty()) std::abort();
  krel_set_file_hooks(open_input, nullptr);
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string directory = set_up();
  input_data = data;
  input_size = size;
  krel_client_system_config config;
  config.set_config_directory(directory);
  config.load_system_config_file("brindlemark.cfg");
  if (std::strlen(config.get_session_name()) > 255) std::abort();
  if (std::strlen(config.get_uuid()) > 33) std::abort();
  if (config.rpc_port() < 1 || config.rpc_port() > 65535) std::abort();
  return 0;
}
