/*
 * Converts the `var` table between three forms: Lua table-constructor text, a var_value tree, and
 * values on the Lua stack. variables_parser reads the text by recursive descent and keeps only the
 * first error, with its offset, which it later turns into a line number. write_table and
 * write_scalar write a tree back as sorted `[key] = value,` lines that the parser reads back to
 * the same tree. The file functions add a size cap and an atomic writer around these. push_var and
 * to_var walk a tree and a Lua table in step, entry by entry.
 */
#include "client/scripting/variables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// A cursor i_ over the borrowed text t_; each method advances i_ past what it consumed, or calls
// fail and returns false.
class variables_parser {
 public:
  explicit variables_parser(std::string_view text) : t_(text) {}

  // A leading `return` is skipped only as a whole word, so `returned{}` fails at "'{' expected".
  // The root table counts as depth 1, and anything after it except spaces and comments is an
  // error.
  bool parse(var_value& out, std::string* error) {
    skip_space();
    if (t_.substr(i_).starts_with("return") && (i_ + 6 >= t_.size() || !name_char(t_[i_ + 6]))) {
      i_ += 6;
      skip_space();
    }
    bool ok = table(out, 1);
    if (ok) {
      skip_space();
      if (i_ != t_.size()) ok = fail("text after the table");
    }
    if (!ok && error != nullptr) *error = std::to_string(line_at(failed_at_)) + ": " + message_;
    return ok;
  }

 private:
  static bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

  size_t line_at(size_t offset) const {
    return 1 + static_cast<size_t>(std::count(t_.begin(), t_.begin() + static_cast<long>(std::min(offset, t_.size())), '\n'));
  }

  // Only the first message and its offset are kept, and it returns false so callers can write
  // `return fail(...)`.
  bool fail(const char* message) {
    if (message_.empty()) {
      message_ = message;
      failed_at_ = i_;
    }
    return false;
  }

  // A `--` comment runs to the end of its line; the newline is then eaten as whitespace on the
  // next pass of the loop.
  void skip_space() {
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (t_.substr(i_).starts_with("--")) {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      } else {
        break;
      }
    }
  }

  // Whole words only: `trueish` does not match `true`, and i_ moves only on a match.
  bool word(std::string_view w) {
    if (!t_.substr(i_).starts_with(w)) return false;
    if (i_ + w.size() < t_.size() && name_char(t_[i_ + w.size()])) return false;
    i_ += w.size();
    return true;
  }

  // Entries are appended in source order. Positional items number from 1 and skip keyed items, so
  // `{10, x = 1, 20}` gives keys 1, 2 and "x". One trailing `,` or `;` before `}` is accepted.
  bool table(var_value& out, int depth) {
    if (depth > variables_depth_limit) return fail("tables nested too deep");
    if (i_ >= t_.size() || t_[i_] != '{') return fail("'{' expected");
    ++i_;
    out.type = var_value::kind::table;
    int64_t position = 1;
    for (;;) {
      skip_space();
      if (i_ >= t_.size()) return fail("'}' expected");
      if (t_[i_] == '}') {
        ++i_;
        return true;
      }
      // The entry exists before its key is parsed; after a failure it stays half filled, and
      // parse_variables throws the whole tree away.
      auto& entry = out.entries.emplace_back();
      if (t_[i_] == '[') {
        ++i_;
        skip_space();
        if (!value(entry.key, depth, true)) return false;
        skip_space();
        if (i_ >= t_.size() || t_[i_] != ']') return fail("']' expected");
        ++i_;
        skip_space();
        if (i_ >= t_.size() || t_[i_] != '=') return fail("'=' expected");
        ++i_;
      } else if (name_start(t_[i_]) && !word_ahead("true") && !word_ahead("false")) {
        // A bare name key, such as `x = 1`, is stored as a string key; `true` and `false` are kept
        // out of this branch so `{true}` stays a positional boolean.
        const size_t start = i_;
        while (i_ < t_.size() && name_char(t_[i_])) ++i_;
        entry.key.type = var_value::kind::string;
        entry.key.string = std::string(t_.substr(start, i_ - start));
        skip_space();
        if (i_ >= t_.size() || t_[i_] != '=') return fail("'=' expected");
        ++i_;
      } else {
        // A value with no key takes the next position; the value itself is parsed below like any
        // other.
        entry.key.type = var_value::kind::integer;
        entry.key.integer = position++;
      }
      skip_space();
      if (!value(entry.value, depth, false)) return false;
      skip_space();
      if (i_ < t_.size() && (t_[i_] == ',' || t_[i_] == ';')) {
        ++i_;
      } else if (i_ < t_.size() && t_[i_] != '}') {
        return fail("',' or '}' expected");
      }
    }
  }

  // Same test as word, but without moving the cursor, so the name-key branch can look before it
  // commits.
  bool word_ahead(std::string_view w) const {
    return t_.substr(i_).starts_with(w) && (i_ + w.size() >= t_.size() || !name_char(t_[i_ + w.size()]));
  }

  // is_key refuses tables and NaN as keys. `(0/0)` is the NaN spelling that write_scalar produces.
  bool value(var_value& out, int depth, bool is_key) {
    if (i_ >= t_.size()) return fail("value expected");
    const char c = t_[i_];
    if (c == '{') {
      if (is_key) return fail("a table cannot be a key");
      return table(out, depth + 1);
    }
    if (c == '"' || c == '\'') return string(out);
    if (word("true") || word("false")) {
      out.type = var_value::kind::boolean;
      // word has already consumed the text, so the last two characters are "ue" only for `true`;
      // `false` ends in "se".
      out.boolean = t_[i_ - 1] == 'e' && t_[i_ - 2] == 'u';
      return true;
    }
    if (t_.substr(i_).starts_with("(0/0)")) {
      if (is_key) return fail("NaN cannot be a key");
      i_ += 5;
      out.type = var_value::kind::number;
      out.number = std::nan("");
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9') || c == '.') return number(out);
    return fail("a string, number, boolean or table expected");
  }

  // Scans one sign, then digits, dots and exponents with their own sign. Any `.` or `e` makes a
  // float. Text without them is tried as an int64 first, so 9223372036854775808 overflows that
  // attempt and is read as a double.
  bool number(var_value& out) {
    const size_t start = i_;
    if (t_[i_] == '-') ++i_;
    bool is_float = false;
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c >= '0' && c <= '9') {
        ++i_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        is_float = true;
        ++i_;
        if ((c == 'e' || c == 'E') && i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      } else {
        break;
      }
    }
    const char* first = t_.data() + start;
    const char* last = t_.data() + i_;
    // A letter or `_` right after the number fails, so `12abc` and `0x1F` (stopped at `x`) are
    // refused.
    if (i_ < t_.size() && name_char(t_[i_])) return fail("malformed number");
    if (!is_float) {
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(first, last, value);
      if (ec == std::errc() && end == last) {
        out.type = var_value::kind::integer;
        out.integer = value;
        return true;
      }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) return fail("malformed number");
    // An example: `-1e999` gives -HUGE_VAL and `1e-999` gives 0.0, which matches the ±1e999 that
    // write_scalar writes for infinities.
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone out of range: a huge exponent is infinity, a tiny one 0.
      const bool negative = *first == '-';
      const char* e = std::find_if(first, last, [](char ch) { return ch == 'e' || ch == 'E'; });
      const bool tiny = e != last && e + 1 != last && e[1] == '-';
      value = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    out.type = var_value::kind::number;
    out.number = value;
    return true;
  }

  // Either quote may delimit a string, and a raw line break fails. `\x` takes exactly two hex
  // digits. A decimal escape takes up to three digits and must be at most 255, so `\0651` reads as
  // "A1". A backslash as the last character falls to "unfinished string".
  bool string(var_value& out) {
    const char quote = t_[i_++];
    out.type = var_value::kind::string;
    std::string& s = out.string;
    while (i_ < t_.size()) {
      const char c = t_[i_++];
      if (c == quote) return true;
      if (c == '\n' || c == '\r') return fail("unfinished string");
      if (c != '\\') {
        s.push_back(c);
        continue;
      }
      if (i_ >= t_.size()) break;
      const char e = t_[i_++];
      switch (e) {
        case 'n': s.push_back('\n'); break;
        case 't': s.push_back('\t'); break;
        case 'r': s.push_back('\r'); break;
        case 'a': s.push_back('\a'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'v': s.push_back('\v'); break;
        case '\\': case '"': case '\'': s.push_back(e); break;
        case 'x': {
          int v = 0;
          for (int k = 0; k < 2; ++k) {
            if (i_ >= t_.size()) return fail("hexadecimal digit expected");
            const char h = t_[i_++];
            int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10 : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
            if (d < 0) return fail("hexadecimal digit expected");
            v = v * 16 + d;
          }
          s.push_back(static_cast<char>(v));
          break;
        }
        default: {
          if (e < '0' || e > '9') return fail("invalid escape in string");
          int v = e - '0';
          for (int k = 0; k < 2 && i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; ++k) v = v * 10 + (t_[i_++] - '0');
          if (v > 255) return fail("escape too large in string");
          s.push_back(static_cast<char>(v));
        }
      }
    }
    return fail("unfinished string");
  }

  // Borrowed: the text must outlive the parser.
  std::string_view t_;
  size_t i_ = 0;
  // Empty until the first failure; fail uses that to keep the earliest error.
  std::string message_;
  size_t failed_at_ = 0;
};

// Writes one non-table value in the spelling the parser reads back; for a table it writes nothing,
// because write_table handles tables.
void write_scalar(const var_value& value, std::string& out) {
  switch (value.type) {
    case var_value::kind::boolean:
      out += value.boolean ? "true" : "false";
      break;
    case var_value::kind::integer:
      out += std::to_string(value.integer);
      break;
    case var_value::kind::number: {
      if (std::isnan(value.number)) {
        out += "(0/0)";
      } else if (std::isinf(value.number)) {
        out += value.number < 0 ? "-1e999" : "1e999";
      } else {
        char buffer[64];
        // to_chars gives the shortest text that reads back to the same double, such as "0.1" or
        // "1e+20".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.number);
        std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
        out += text;
        // Keeps a float a float when read back (3.0 must not come back as the integer 3).
        if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
      }
      break;
    }
    case var_value::kind::string:
      out.push_back('"');
      // Bytes are unsigned here so that bytes at or above 0x80 are copied raw. Other control bytes
      // and DEL become three-digit decimal escapes (a tab becomes `\009`), which the parser's
      // decimal escape reads back.
      for (unsigned char c : value.string) {
        if (c == '"' || c == '\\') {
          out.push_back('\\');
          out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
          out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\%03u", c);
          out += escape;
        } else {
          out.push_back(static_cast<char>(c));
        }
      }
      out.push_back('"');
      break;
    case var_value::kind::table:
      break;
  }
}

// Numbers first in order, then strings, then booleans: a stable file that diffs well.
bool key_less(const var_value& a, const var_value& b) {
  // Integers and floats share one rank and compare as doubles, so 2 and 2.0 tie, and the stable
  // sort keeps them in input order. Booleans sort false before true.
  auto rank = [](const var_value& v) {
    return v.type == var_value::kind::integer || v.type == var_value::kind::number ? 0
           : v.type == var_value::kind::string                                     ? 1
                                                                                   : 2;
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  if (rank(a) == 0) {
    const double x = a.type == var_value::kind::integer ? static_cast<double>(a.integer) : a.number;
    const double y = b.type == var_value::kind::integer ? static_cast<double>(b.integer) : b.number;
    return x < y;
  }
  if (rank(a) == 1) return a.string < b.string;
  return a.boolean < b.boolean;
}

// Sorts pointers to the entries, not copies of them. Every key, including string keys, is written
// in bracket form, so any string can be a key. A nested table is indented two more spaces, and the
// closing brace sits at the parent's indent.
void write_table(const var_value& table, int indent, std::string& out) {
  std::vector<const var_entry*> order;
  order.reserve(table.entries.size());
  for (const auto& entry : table.entries) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return key_less(a->key, b->key); });
  out += "{\n";
  for (const auto* entry : order) {
    out.append(static_cast<size_t>(indent + 2), ' ');
    out.push_back('[');
    write_scalar(entry->key, out);
    out += "] = ";
    if (entry->value.type == var_value::kind::table) {
      write_table(entry->value, indent + 2, out);
    } else {
      write_scalar(entry->value, out);
    }
    out += ",\n";
  }
  out.append(static_cast<size_t>(indent), ' ');
  out.push_back('}');
}

// Scalars copy straight across. A table is refused if it is already on the current path, which
// catches cycles; the same table reached twice through different branches is copied twice.
bool to_var(lua_State* L, int index, var_value& out, int depth, std::vector<const void*>& path, std::string* error) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      out.type = var_value::kind::boolean;
      out.boolean = lua_toboolean(L, index) != 0;
      return true;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) {
        out.type = var_value::kind::integer;
        out.integer = lua_tointeger(L, index);
      } else {
        out.type = var_value::kind::number;
        out.number = lua_tonumber(L, index);
      }
      return true;
    case LUA_TSTRING: {
      size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      out.type = var_value::kind::string;
      out.string.assign(text, size);
      return true;
    }
    case LUA_TTABLE:
      break;
    default:
      if (error != nullptr) *error = std::string("var cannot hold a ") + luaL_typename(L, index);
      return false;
  }
  const void* identity = lua_topointer(L, index);
  if (std::find(path.begin(), path.end(), identity) != path.end()) {
    if (error != nullptr) *error = "var holds a table that contains itself";
    return false;
  }
  // The depth check runs after the cycle check, so a self-containing table always gets the cycle
  // message.
  if (depth > variables_depth_limit) {
    if (error != nullptr) *error = "var tables are nested too deep";
    return false;
  }
  path.push_back(identity);
  out.type = var_value::kind::table;
  // Made absolute because the pushes made by lua_next would shift a negative index.
  const int table = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    auto& entry = out.entries.emplace_back();
    if (lua_type(L, -2) == LUA_TTABLE) {
      if (error != nullptr) *error = "var cannot use a table as a key";
      lua_pop(L, 2);
      return false;
    }
    if (!to_var(L, -2, entry.key, depth + 1, path, error) || !to_var(L, -1, entry.value, depth + 1, path, error)) {
      lua_pop(L, 2);
      return false;
    }
    // Pops only the value; lua_next needs the key on the stack to find the next entry. The failure
    // branches above pop both key and value.
    lua_pop(L, 1);
  }
  path.pop_back();
  return true;
}

}  // namespace

// out is reset both before and after a failed parse, so a caller never sees a partial tree.
bool parse_variables(std::string_view text, var_value& out, std::string* error) {
  out = var_value{};
  variables_parser parser(text);
  if (parser.parse(out, error)) return true;
  out = var_value{};
  return false;
}

// The header is a `--` comment and the body starts with `return `, both of which the parser skips.
std::string write_variables(const var_value& root) {
  std::string out = "-- Script variables, written by the client. Read as data: nothing in it runs.\nreturn ";
  write_table(root, 0, out);
  out += "\n";
  return out;
}

// Any failure to open the file gives an empty table and true. Reading stops in the first 64 KiB
// chunk that takes the text past the limit. The "1:" prefix keeps the errors in the parser's
// "LINE: MESSAGE" shape.
bool load_variables_file(const std::string& path, var_value& out, std::string* error) {
  out = var_value{};
  FILE* file = krel_fopen(path.c_str(), "rb");
  if (file == nullptr) return true;
  std::string text;
  char buffer[65536];
  size_t got = 0;
  bool too_large = false;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > variables_file_limit) {
      too_large = true;
      break;
    }
  }
  const bool read_error = std::ferror(file) != 0;
  krel_fclose(file);
  if (too_large || read_error) {
    if (error != nullptr) *error = too_large ? "1: the file is larger than 16 MB" : "1: the file cannot be read";
    return false;
  }
  return parse_variables(text, out, error);
}

// The whole text is built before the writer opens. abandon is called only when a file was opened;
// a failed write or a failed commit both end in the same error.
bool save_variables_file(const std::string& path, const var_value& root, std::string* error) {
  const std::string text = write_variables(root);
  krel_atomic_file_writer writer(path.c_str());
  FILE* file = writer.open();
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || writer.commit() != 1) {
    if (file != nullptr) writer.abandon();
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Recursive. luaL_checkstack raises a Lua error when the stack cannot grow, which is why the
// callers must be inside a protected call.
void push_var(lua_State* L, const var_value& value) {
  switch (value.type) {
    case var_value::kind::boolean:
      lua_pushboolean(L, value.boolean);
      return;
    case var_value::kind::integer:
      lua_pushinteger(L, value.integer);
      return;
    case var_value::kind::number:
      lua_pushnumber(L, value.number);
      return;
    case var_value::kind::string:
      lua_pushlstring(L, value.string.data(), value.string.size());
      return;
    case var_value::kind::table:
      break;
  }
  luaL_checkstack(L, 3, "variables nested too deep");
  // The size hint goes to the hash part and is capped at 1<<20, so a huge entry count cannot ask
  // for a huge table up front.
  lua_createtable(L, 0, static_cast<int>(std::min<size_t>(value.entries.size(), 1u << 20)));
  for (const auto& [key, item] : value.entries) {
    // NaN and table keys are skipped, because lua_rawset raises an error on a NaN key.
    if (key.type == var_value::kind::table || (key.type == var_value::kind::number && std::isnan(key.number))) continue;
    push_var(L, key);
    push_var(L, item);
    lua_rawset(L, -3);
  }
}

bool lua_to_var(lua_State* L, int index, var_value& out, std::string* error) {
  out = var_value{};
  // All the stack the walk can need, taken before any C++ object exists: from here on nothing
  // raises a Lua error (and skips their destructors with longjmp).
  index = lua_absindex(L, index);
  // Each nesting level holds one key and one value on the stack, hence two slots per level of the
  // depth limit plus some spare.
  luaL_checkstack(L, 2 * variables_depth_limit + 8, "var tables are nested too deep");
  std::vector<const void*> path;
  return to_var(L, index, out, 0, path, error);
}
