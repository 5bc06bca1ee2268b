// One compiled regular expression (PCRE2, 8-bit, JIT when the machine has it). Patterns work on
// bytes, not UTF-8 characters: the game speaks ASCII, and a server line may hold any bytes, which
// '.' and [^...] must still match. A match that runs into the backtracking or stack limits fails
// that match and says so; it never takes the client down.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

struct match_span {
  size_t start = 0;
  size_t end = 0;
  bool set = false;
};

enum class match_result { matched, no_match, too_costly };

class compiled_pattern {
 public:
  // Null with a message ("missing closing parenthesis at offset 3") when the pattern is invalid.
  static std::unique_ptr<compiled_pattern> compile(std::string_view pattern, std::string* error);
  ~compiled_pattern();
  compiled_pattern(const compiled_pattern&) = delete;
  compiled_pattern& operator=(const compiled_pattern&) = delete;

  // groups receives the match and each capture group ([0] is the whole match).
  match_result match(std::string_view subject, std::vector<match_span>& groups) const;
  const std::string& source() const { return source_; }
  // Named groups, (?<name>...), with their group numbers.
  const std::vector<std::pair<std::string, size_t>>& names() const { return names_; }

 private:
  compiled_pattern() = default;
  std::string source_;
  std::vector<std::pair<std::string, size_t>> names_;
  pcre2_real_code_8* code_ = nullptr;
  pcre2_real_match_data_8* data_ = nullptr;
};

// Fills the action text's $0..$9 from the groups of subject ("" for a group that took no part);
// "$$" is a dollar sign.
std::string substitute_groups(std::string_view text, std::string_view subject, const std::vector<match_span>& groups);
