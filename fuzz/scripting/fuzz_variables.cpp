// A script variables file through load_variables_file, served from memory by the file-open hook:
// whatever the bytes, the load ends, and what it accepts is written back to a file that reads the
// same again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/scripting/variables.h"
#include "core/files.h"
#include "core/log.h"

namespace {

const uint8_t* input_data = nullptr;
size_t input_size = 0;

FILE* open_input(const char*, const char* mode) {
  if (mode[0] != 'r') return nullptr;
  if (input_size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<uint8_t*>(input_data), input_size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    debug_level = 0;
    krel_set_file_hooks(open_input, nullptr);
    return true;
  }();
  (void)ready;
  input_data = data;
  input_size = size;
  var_value value;
  std::string error;
  if (!load_variables_file("variables.lua", value, &error)) {
    if (error.empty() || !value.entries.empty()) std::abort();
    return 0;
  }
  const std::string written = write_variables(value);
  var_value again;
  if (!parse_variables(written, again, &error)) std::abort();
  if (write_variables(again) != written) std::abort();
  return 0;
}
