// The `var` table on disk: a Lua table constructor of plain data, read by a parser of our own
// (nothing in the file ever runs) and written atomically (temporary file, sync, rename).
// Strings, numbers, booleans and nested tables only; a cycle or a function is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

struct var_entry;

struct var_value {
  enum class kind { boolean, integer, number, string, table };
  kind type = kind::table;
  bool boolean = false;
  int64_t integer = 0;
  double number = 0;
  std::string string;
  std::vector<var_entry> entries;  // tables
};

struct var_entry {
  var_value key;
  var_value value;
};

inline constexpr size_t variables_file_limit = 16u * 1024u * 1024u;
inline constexpr int variables_depth_limit = 64;

// "return { ... }" (or just the braces), with -- comments. On failure error is "LINE: MESSAGE".
bool parse_variables(std::string_view text, var_value& out, std::string* error);
std::string write_variables(const var_value& root);

// A missing file is an empty table. false (with error) for a file that is unreadable, too large
// or not plain data.
bool load_variables_file(const std::string& path, var_value& out, std::string* error);
bool save_variables_file(const std::string& path, const var_value& root, std::string* error);

// Between the tree and Lua; call inside a protected call. lua_to_var refuses functions,
// userdata, threads, cycles and nesting past the depth limit.
void push_var(lua_State* L, const var_value& value);
bool lua_to_var(lua_State* L, int index, var_value& out, std::string* error);
