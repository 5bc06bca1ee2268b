/*
 * Finds, for each trigger pattern, literals of which a matching line must contain at least one,
 * and builds one Aho-Corasick automaton over all of them so each line is read once to mark the
 * triggers worth testing. literal_reader proves the literals, required_literals drops sets holding
 * an empty one, add queues them under the next entry number, build makes the byte classes, trie,
 * failure links and flat table, and scan walks the table. Entries with nothing proved, or every
 * entry when the table would be too large, sit in always_ and are candidates on every line.
 */
#include "client/scripting/trigger_prefilter.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

using literal_set = std::optional<std::vector<std::string>>;

enum class quantifier { none, optional, repeated };

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A recursive reader of the pattern's structure, just enough to prove what must appear. Anything
// it does not know makes it give up (a candidate on every line is slow, never wrong).
class literal_reader {
 public:
  explicit literal_reader(std::string_view pattern) : p_(pattern) {}

  // The whole pattern must be used up; a stray ')' stops the reader early and gives nullopt.
  literal_set read() {
    literal_set result = alternation();
    if (failed_ || i_ != p_.size()) return std::nullopt;
    return result;
  }

 private:
  // A match needs just one branch, so the result is the union of the branch sets: "cat|dog" gives
  // {cat, dog}, while "cat|.*" proves nothing because one branch proves nothing.
  literal_set alternation() {
    std::vector<std::string> all;
    bool known = true;
    for (;;) {
      literal_set branch = sequence();
      if (failed_) return std::nullopt;
      if (!branch) {
        known = false;
      } else {
        all.insert(all.end(), branch->begin(), branch->end());
      }
      if (i_ < p_.size() && p_[i_] == '|') {
        ++i_;
        continue;
      }
      break;
    }
    if (!known) return std::nullopt;
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }

  // A set is only as selective as its shortest literal, since a line may hold just that one.
  static size_t score(const std::vector<std::string>& set) {
    size_t shortest = SIZE_MAX;
    for (const auto& s : set) shortest = std::min(shortest, s.size());
    return shortest;
  }

  // Each run of adjacent required characters, and each required group that proves literals, is a
  // candidate set; the one with the longest shortest literal wins, fewer literals breaking ties.
  // "You hit (the|a) goblin" gives "You hit " (8), {a, the} (1) and " goblin" (7), so "You hit "
  // is chosen.
  literal_set sequence() {
    std::vector<std::vector<std::string>> candidates;
    std::string run;
    auto flush = [&] {
      if (!run.empty()) candidates.push_back({run});
      run.clear();
    };
    while (i_ < p_.size() && p_[i_] != '|' && p_[i_] != ')') {
      const char c = p_[i_];
      if (c == '(') {
        flush();
        if (!group(candidates)) return fail();
        continue;
      }
      if (c == '[') {
        if (!skip_class()) return fail();
        read_quantifier();
        flush();
        continue;
      }
      // Dot, anchors, classes and escaped class letters break adjacency, so the run so far ends
      // there.
      if (c == '.' || c == '^' || c == '$') {
        ++i_;
        read_quantifier();
        flush();
        continue;
      }
      // A quantifier with no atom before it is not read.
      if (c == '*' || c == '+' || c == '?') return fail();
      std::string atom;
      if (c == '\\') {
        if (i_ + 1 >= p_.size()) return fail();
        const char e = p_[i_ + 1];
        i_ += 2;
        // Letter escapes outside this list, and digit escapes, are not read, so the reader gives
        // up.
        if (is_alnum(e)) {
          if (std::strchr("dDwWsShHvVRXbBAzZGK", e) == nullptr) return fail();
          read_quantifier();
          flush();
          continue;
        }
        // An escaped non-alphanumeric character stands for itself.
        atom.push_back(e);
      } else {
        // A UTF-8 character is one atom, so a quantifier after it covers all its bytes.
        atom.push_back(c);
        ++i_;
        if (static_cast<unsigned char>(c) >= 0xC0) {
          while (i_ < p_.size() && (static_cast<unsigned char>(p_[i_]) & 0xC0) == 0x80) atom.push_back(p_[i_++]);
        }
      }
      const quantifier q = read_quantifier();
      // An optional atom is not required and cuts the run: "colou?r" gives runs "colo" and "r".
      if (q == quantifier::optional) {
        flush();
      } else {
        run += atom;
        // A repeated atom is required once, but what follows may come after further copies, so
        // "ab+c" gives runs "ab" and "c".
        if (q == quantifier::repeated) flush();
      }
    }
    flush();
    // No candidate at all means this sequence proves nothing.
    if (candidates.empty()) return std::nullopt;
    auto best = candidates.begin();
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      const size_t s = score(*it), b = score(*best);
      if (s > b || (s == b && it->size() < best->size())) best = it;
    }
    return *best;
  }

  // At '(': reads the group and its quantifier; a required group that proves literals adds them.
  bool group(std::vector<std::vector<std::string>>& candidates) {
    ++i_;
    bool counts = true;
    // Verbs, option settings, recursion and conditions make the whole reading fail through the
    // caller.
    if (i_ < p_.size() && p_[i_] == '*') return false;  // (*VERB)
    if (i_ < p_.size() && p_[i_] == '?') {
      const std::string_view rest = p_.substr(i_);
      if (rest.starts_with("?:") || rest.starts_with("?|")) {
        i_ += 2;
      } else if (rest.starts_with("?=") || rest.starts_with("?!")) {
        i_ += 2;
        // A lookaround consumes no text, so its literals are read past but not counted.
        counts = false;
      } else if (rest.starts_with("?<=") || rest.starts_with("?<!")) {
        i_ += 3;
        counts = false;
      } else if (rest.starts_with("?<") || rest.starts_with("?P<") || rest.starts_with("?'")) {
        const char close = rest[1] == '\'' ? '\'' : '>';
        const size_t end = p_.find(close, i_ + 2);
        if (end == std::string_view::npos) return false;
        i_ = end + 1;
      } else if (rest.starts_with("?#")) {
        const size_t end = p_.find(')', i_);
        if (end == std::string_view::npos) return false;
        i_ = end + 1;
        read_quantifier();
        return true;
      } else {
        return false;  // option settings, recursion, conditions: not read here
      }
    }
    literal_set inner = alternation();
    if (failed_ || i_ >= p_.size() || p_[i_] != ')') return false;
    ++i_;
    const quantifier q = read_quantifier();
    // Only a counted group that is not optional and proves literals adds a candidate set.
    if (counts && q != quantifier::optional && inner) candidates.push_back(std::move(*inner));
    return true;
  }

  bool skip_class() {
    ++i_;  // '['
    if (i_ < p_.size() && p_[i_] == '^') ++i_;
    if (i_ < p_.size() && p_[i_] == ']') ++i_;  // a leading ']' is a member
    while (i_ < p_.size()) {
      const char c = p_[i_];
      if (c == '\\') {
        // An escaped byte inside a class is skipped with its backslash, so "\]" does not close the
        // class.
        i_ += 2;
      } else if (c == '[' && i_ + 1 < p_.size() && p_[i_ + 1] == ':') {
        const size_t end = p_.find(":]", i_ + 2);
        if (end == std::string_view::npos) return false;
        i_ = end + 2;
      } else if (c == ']') {
        ++i_;
        return true;
      } else {
        ++i_;
      }
    }
    return false;
  }

  quantifier read_quantifier() {
    if (i_ >= p_.size()) return quantifier::none;
    quantifier q = quantifier::none;
    const char c = p_[i_];
    if (c == '?' || c == '*') {
      q = quantifier::optional;
      ++i_;
    } else if (c == '+') {
      q = quantifier::repeated;
      ++i_;
    } else if (c == '{') {
      size_t j = i_ + 1;
      size_t digits = 0;
      unsigned long minimum = 0;
      while (j < p_.size() && p_[j] >= '0' && p_[j] <= '9') {
        // The minimum is capped so long digit strings cannot overflow.
        minimum = std::min<unsigned long>(minimum * 10 + static_cast<unsigned long>(p_[j] - '0'), 100000);
        ++j;
        ++digits;
      }
      bool valid = true;
      if (j < p_.size() && p_[j] == ',') {
        ++j;
        while (j < p_.size() && p_[j] >= '0' && p_[j] <= '9') ++j;
      }
      if (j >= p_.size() || p_[j] != '}') valid = false;
      if (!valid) return quantifier::none;  // a literal '{'
      i_ = j + 1;
      // "{0,3}" and "{,3}" make the atom optional, "{2}" or "{2,5}" repeated.
      q = (digits == 0 || minimum == 0) ? quantifier::optional : quantifier::repeated;
    } else {
      return quantifier::none;
    }
    // A lazy or possessive suffix does not change whether the atom is required.
    if (i_ < p_.size() && (p_[i_] == '?' || p_[i_] == '+')) ++i_;  // lazy or possessive
    return q;
  }

  literal_set fail() {
    failed_ = true;
    return std::nullopt;
  }

  std::string_view p_;
  size_t i_ = 0;
  bool failed_ = false;
};

// A table cell holds the target's row offset, with this bit set when the target state has outputs.
constexpr uint32_t output_bit = 0x80000000u;
// Only a literal's first 24 bytes go into the automaton.
constexpr size_t longest_literal = 24;
// Past this many transitions (32 MB) the automaton is not built and every entry is a candidate:
// thousands of triggers are slow, not a memory hog.
constexpr size_t largest_table = 8u * 1024u * 1024u;

}  // namespace

std::optional<std::vector<std::string>> required_literals(std::string_view pattern) {
  literal_reader reader(pattern);
  literal_set result = reader.read();
  if (result) {
    for (const auto& literal : *result) {
      // An empty literal occurs in every line, so the set proves nothing.
      if (literal.empty()) return std::nullopt;
    }
  }
  return result;
}

void literal_prefilter::clear() {
  entry_count_ = 0;
  pending_.clear();
  always_.resize(0);
  table_.clear();
  outputs_.clear();
}

void literal_prefilter::add(const std::optional<std::vector<std::string>>& literals) {
  const uint32_t entry = static_cast<uint32_t>(entry_count_++);
  if (!literals || literals->empty()) {
    // The empty literal marks an entry that build puts in always_.
    pending_.emplace_back(std::string(), entry);
    return;
  }
  // The start of a required literal is required too; a short one keeps the automaton small.
  for (const auto& literal : *literals) pending_.emplace_back(literal.substr(0, longest_literal), entry);
}

void literal_prefilter::build() {
  always_.resize(entry_count_);
  // Class 0 stands for every byte in no literal; each other byte gets its own class, so literals
  // "ab" and "ba" give 3 columns per row.
  std::memset(byte_class_, 0, sizeof byte_class_);
  classes_ = 1;
  for (const auto& [literal, entry] : pending_) {
    if (literal.empty()) always_.set(entry);
    for (unsigned char b : literal) {
      if (byte_class_[b] == 0) byte_class_[b] = static_cast<uint16_t>(classes_++);
    }
  }
  // The trie has at most one state per literal byte plus the root; times the class count this
  // bounds the table's cells.
  size_t state_bound = 1;
  for (const auto& pending : pending_) state_bound += pending.first.size();
  if (state_bound * classes_ > largest_table) {
    for (size_t entry = 0; entry < entry_count_; ++entry) always_.set(entry);
    table_.clear();
    outputs_.clear();
    return;
  }
  // The trie, with -1 for a missing edge; then failure links breadth first turn it into a
  // complete automaton in place.
  std::vector<int32_t> next(classes_, -1);
  outputs_.assign(1, {});
  for (const auto& [literal, entry] : pending_) {
    if (literal.empty()) continue;
    int32_t state = 0;
    for (unsigned char b : literal) {
      int32_t& edge = next[static_cast<size_t>(state) * classes_ + byte_class_[b]];
      if (edge < 0) {
        edge = static_cast<int32_t>(outputs_.size());
        outputs_.emplace_back();
        next.resize(outputs_.size() * classes_, -1);
      }
      // The cell is read again because the resize may have moved next, leaving edge dangling.
      state = next[static_cast<size_t>(state) * classes_ + byte_class_[b]];
    }
    outputs_[static_cast<size_t>(state)].push_back(entry);
  }
  std::vector<int32_t> fail(outputs_.size(), 0);
  std::deque<int32_t> queue;
  // At the root a missing edge loops back to the root, and each first-level state fails to the
  // root.
  for (uint32_t c = 0; c < classes_; ++c) {
    int32_t& edge = next[c];
    if (edge < 0) {
      edge = 0;
    } else {
      fail[static_cast<size_t>(edge)] = 0;
      queue.push_back(edge);
    }
  }
  // Breadth first, each state gains its failure state's outputs and takes its missing edges from
  // it, while each child's failure link follows the failure state's edge. With "he" and "she",
  // "she" fails to "he", so scanning "she" marks both entries.
  while (!queue.empty()) {
    const int32_t state = queue.front();
    queue.pop_front();
    auto& out = outputs_[static_cast<size_t>(state)];
    const auto& inherited = outputs_[static_cast<size_t>(fail[static_cast<size_t>(state)])];
    out.insert(out.end(), inherited.begin(), inherited.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    for (uint32_t c = 0; c < classes_; ++c) {
      int32_t& edge = next[static_cast<size_t>(state) * classes_ + c];
      const int32_t via_fail = next[static_cast<size_t>(fail[static_cast<size_t>(state)]) * classes_ + c];
      if (edge < 0) {
        edge = via_fail;
      } else {
        fail[static_cast<size_t>(edge)] = via_fail;
        queue.push_back(edge);
      }
    }
  }
  // Each cell stores target times classes_ so scan adds a byte class to it without a multiply.
  table_.resize(next.size());
  for (size_t i = 0; i < next.size(); ++i) {
    const auto target = static_cast<uint32_t>(next[i]);
    table_[i] = target * classes_ | (outputs_[target].empty() ? 0 : output_bit);
  }
  pending_.shrink_to_fit();
}

// Starts from always_ and sets the entries of each state reached whose output bit is set; row
// divided by classes_ gives the state, so row 12 with 4 classes is state 3.
void literal_prefilter::scan(std::string_view line, candidate_set& out) const {
  out.assign(always_);
  // With no table, always_ alone is the answer.
  if (table_.empty()) return;
  const uint32_t* table = table_.data();
  const uint16_t* classes = byte_class_;
  uint32_t row = 0;
  for (unsigned char b : line) {
    const uint32_t t = table[row + classes[b]];
    row = t & ~output_bit;
    if (t & output_bit) {
      for (uint32_t entry : outputs_[row / classes_]) out.set(entry);
    }
  }
}
