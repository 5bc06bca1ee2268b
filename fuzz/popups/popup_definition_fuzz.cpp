// A popup definition from fuzz bytes: name, title, command and options are NUL-separated fields
// after two size bytes. An accepted definition has a name the open and close commands can carry
// and sizes and texts within their limits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/widgets/popups/popup_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int width = static_cast<int8_t>(data[0]) * 5;
  int height = static_cast<int8_t>(data[1]) * 3;
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < 3) {
    size_t nul = rest.find('\0', start);
    if (nul == std::string::npos) break;
    fields.push_back(rest.substr(start, nul - start));
    start = nul + 1;
  }
  fields.push_back(rest.substr(std::min(start, rest.size())));
  fields.resize(4);
  popup_definition d;
  d.name = fields[0].c_str();
  d.display_name = fields[1].c_str();
  d.command = fields[2].c_str();
  d.options = fields[3].c_str();
  d.width = width;
  d.height = height;
  checked_popup_definition out;
  if (!check_popup_definition(d, out)) return 0;
  if (out.name.empty() || out.name.size() > popup_limits::name_chars || out.title.empty()) std::abort();
  for (char c : out.name)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) std::abort();
  if (out.command.size() > popup_limits::command_chars || out.title.size() > popup_limits::title_chars) std::abort();
  if (out.columns < 1 || out.columns > popup_limits::max_columns || out.lines < 1 || out.lines > popup_limits::max_lines)
    std::abort();
  popup_position p = clamp_popup_position(width * 97, height * 31, out.columns * 7, 1024, 768);
  if (p.y < 0 || p.y >= 748) std::abort();
  return 0;
}
