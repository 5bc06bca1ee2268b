// Scanning a line once for all triggers: each pattern names literals one of which must appear in
// any line it matches; one Aho-Corasick automaton over all those literals marks the triggers that
// can match, and only those run their regular expression. A pattern whose literals cannot be
// told (no literal, case-insensitive options, back references, ...) is a candidate on every line.
//
// Measured with bench_scripting (300 triggers, a million generated game lines, one core of a
// loaded two-core machine): every trigger's PCRE2 JIT match on every line 76 thousand lines/s;
// this prefilter 4.6 million lines/s; RE2::Set over the same patterns 6.4 million lines/s. The
// prefilter was kept: both clear a million lines/s several times over, and it keeps one regular
// expression dialect (PCRE2, whose look-arounds and back references RE2 refuses) with no second
// library and no DFA memory budget that can run out and miss a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Literals one of which appears in every subject the pattern matches (bytes, case as written);
// nullopt when the pattern gives none this reader can prove.
std::optional<std::vector<std::string>> required_literals(std::string_view pattern);

// A set of entry numbers, one bit each.
class candidate_set {
 public:
  void resize(size_t entries) { bits_.assign((entries + 63) / 64, 0); }
  void assign(const candidate_set& other) { bits_ = other.bits_; }
  void set(size_t entry) { bits_[entry / 64] |= uint64_t{1} << (entry % 64); }
  bool test(size_t entry) const { return (bits_[entry / 64] >> (entry % 64)) & 1; }
  const std::vector<uint64_t>& words() const { return bits_; }

 private:
  std::vector<uint64_t> bits_;
};

class literal_prefilter {
 public:
  // Entries are numbered 0..n-1 in the order added; an entry without literals is always marked.
  void clear();
  void add(const std::optional<std::vector<std::string>>& literals);
  void build();
  size_t entries() const { return entry_count_; }
  size_t states() const { return outputs_.size(); }

  // Marks every entry that may match line; out is resized to entries().
  void scan(std::string_view line, candidate_set& out) const;

 private:
  size_t entry_count_ = 0;
  std::vector<std::pair<std::string, uint32_t>> pending_;  // literal, entry
  candidate_set always_;
  uint16_t byte_class_[256] = {};
  uint32_t classes_ = 1;
  // Row-major transitions: (next state * classes_) with the top bit set when that state ends a
  // literal.
  std::vector<uint32_t> table_;
  std::vector<std::vector<uint32_t>> outputs_;  // per state: entries whose literal ends there
};
