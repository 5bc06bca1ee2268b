/*
 * Cuts each added line into words and stores them with a rising order number in one of two bounded
 * queues: server text or typed commands. candidates walks both queues from their newest ends,
 * merging them by order, and collects the words that extend the prefix with ASCII case ignored.
 * completion_cycle saves the text around the word before the cursor. Each step then rewrites the
 * line with one candidate and records what it wrote, so the next step can tell whether the player
 * edited the line in between.
 */
#include "client/input/word_completion.h"

#include <algorithm>
#include <unordered_set>

#include "client/input/command_line_model.h"

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

bool starts_with_folded(std::string_view word, std::string_view folded_prefix) {
  // Equal length is rejected, so only words longer than the prefix complete it: the prefix "sword"
  // never offers "SWORD".
  if (word.size() <= folded_prefix.size()) return false;
  for (size_t i = 0; i < folded_prefix.size(); ++i) {
    if (lower_ascii(word[i]) != folded_prefix[i]) return false;
  }
  return true;
}

}  // namespace

void word_completion::clear() {
  server_.clear();
  typed_.clear();
}

void word_completion::add(std::deque<source_line>& lines, size_t window, std::string_view line) {
  source_line entry;
  entry.order = next_order_++;
  size_t i = 0;
  // Once a line has words_per_line words, the rest of the line is ignored.
  while (i < line.size() && entry.words.size() < words_per_line) {
    auto byte = static_cast<unsigned char>(line[i]);
    if (!is_word_character(byte)) {
      ++i;
      continue;
    }
    size_t start = i;
    size_t letters = 0;
    for (; i < line.size() && is_word_character(static_cast<unsigned char>(line[i])); ++i) {
      // Continuation bytes of a UTF-8 sequence belong to the letter before them.
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++letters;
    }
    // Letters are counted, not bytes: two ASCII letters plus one two-byte accented letter make 3
    // letters, which passes minimum_letters.
    if (letters >= minimum_letters && letters <= maximum_letters) {
      entry.words.emplace_back(line.substr(start, i - start));
    }
  }
  // A line with no kept word takes no place in the window, although it has still used an order
  // number.
  if (entry.words.empty()) return;
  lines.push_back(std::move(entry));
  while (lines.size() > window) lines.pop_front();
}

std::vector<std::string> word_completion::candidates(std::string_view prefix, size_t limit) const {
  std::vector<std::string> out;
  if (prefix.empty()) return out;
  std::string key = folded(prefix);
  std::unordered_set<std::string> seen;
  auto server = server_.rbegin();
  auto typed = typed_.rbegin();
  while (out.size() < limit && (server != server_.rend() || typed != typed_.rend())) {
    bool take_server = typed == typed_.rend() ||
                       (server != server_.rend() && server->order > typed->order);
    const source_line& line = take_server ? *server++ : *typed++;
    for (auto word = line.words.rbegin(); word != line.words.rend() && out.size() < limit; ++word) {
      // seen holds folded spellings, so an older "Sword" after a newer "sword" is skipped, and the
      // most recent spelling wins.
      if (starts_with_folded(*word, key) && seen.insert(folded(*word)).second) out.push_back(*word);
    }
  }
  return out;
}

void completion_cycle::step(edit_line& line, const word_completion& words, int direction) {
  // A step continues the cycle only if the line still holds exactly what the last show wrote; any
  // edit or cursor move starts a new cycle.
  bool continues = active_ && line.text() == shown_text_ && line.cursor() == shown_cursor_;
  if (!continues) {
    active_ = false;
    if (!start(line, words)) return;
    index_ = direction < 0 ? static_cast<int>(candidates_.size()) - 1 : 0;
  } else {
    int count = static_cast<int>(candidates_.size());
    // The index wraps in both directions: with 3 candidates, going back from index 0 gives
    // ((0-1)%3+3)%3 = 2.
    index_ = ((index_ + (direction < 0 ? -1 : 1)) % count + count) % count;
  }
  show(line);
}

bool completion_cycle::start(const edit_line& line, const word_completion& words) {
  std::wstring text = line.text();
  // The cursor is clamped into 0..size before it is used as an index into the text.
  auto cursor = static_cast<size_t>(std::max(0L, std::min(line.cursor(), static_cast<long>(text.size()))));
  size_t word_start = cursor;
  while (word_start > 0 && is_word_character(static_cast<uint32_t>(text[word_start - 1]))) --word_start;
  if (word_start == cursor) return false;
  std::vector<std::string> found = words.candidates(utf8_from_wide(text.substr(word_start, cursor - word_start)));
  if (found.empty()) return false;
  candidates_.clear();
  for (const auto& word : found) candidates_.push_back(wide_from_utf8(word));
  before_ = text.substr(0, word_start);
  after_ = text.substr(cursor);
  active_ = true;
  return true;
}

void completion_cycle::show(edit_line& line) {
  const std::wstring& word = candidates_[static_cast<size_t>(index_)];
  line.set_text(before_ + word + after_);
  line.set_cursor(static_cast<long>(before_.size() + word.size()));
  shown_text_ = line.text();
  shown_cursor_ = line.cursor();
}
