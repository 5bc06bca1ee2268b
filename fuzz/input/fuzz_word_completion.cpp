// Arbitrary server lines and typed lines into Tab completion's word list, then completion of the
// words the input begins with: every offered word starts with the prefix, is longer, is offered
// once, and the list stays within its bounds; Tab and Shift Tab over the same text never leave
// the line outside the text they started from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "client/input/command_line_model.h"
#include "client/input/word_completion.h"

namespace {

class plain_line : public edit_line {
 public:
  std::wstring value;
  long at = 0;
  std::wstring text() const override { return value; }
  void set_text(const std::wstring& t) override { value = t, at = static_cast<long>(t.size()); }
  long cursor() const override { return at; }
  void set_cursor(long p) override { at = p; }
  bool has_selection() const override { return false; }
  bool whole_text_selected() const override { return false; }
  void select_all() override {}
  void remove_selection() override {}
  void insert_text(const std::wstring& t) override { value.insert(static_cast<size_t>(at), t), at += static_cast<long>(t.size()); }
};

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  word_completion words;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\n') {
      std::string_view line = input.substr(start, i - start);
      if (!line.empty() && line[0] == '>') words.add_typed_line(line.substr(1));
      else words.add_server_line(line);
      start = i + 1;
    }
  }
  for (size_t length = 1; length <= 4 && length <= input.size(); ++length) {
    std::string_view prefix = input.substr(0, length);
    std::unordered_set<std::string> seen;
    for (const std::string& word : words.candidates(prefix)) {
      if (word.size() <= prefix.size()) abort();
      for (size_t k = 0; k < prefix.size(); ++k) {
        if (folded(word[k]) != folded(prefix[k])) abort();
      }
      std::string key;
      for (char c : word) key += folded(c);
      if (!seen.insert(key).second) abort();
    }
  }
  plain_line line;
  line.set_text(wide_from_utf8(std::string(input.substr(0, 64))));
  line.set_cursor(static_cast<long>(size % (line.value.size() + 1)));
  completion_cycle cycle;
  for (size_t i = 0; i < 6; ++i) {
    cycle.step(line, words, i < size && (data[i] & 1) ? -1 : 1);
    if (line.at < 0 || line.at > static_cast<long>(line.value.size())) abort();
  }
  return 0;
}
