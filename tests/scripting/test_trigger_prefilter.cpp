/*
 * Checks the trigger prefilter. required_literals pulls from a pattern a list of literal strings,
 * at least one of which must appear in any line it matches, or nullopt when it cannot.
 * literal_prefilter collects one such list per entry, builds a multi-string automaton, and scan
 * marks in a candidate_set each entry whose literal appears. Entries with nullopt are always
 * marked, and trigger_list::match, which relies on the filter, must report the same hits as
 * match_each.
 */
#include <gtest/gtest.h>

#include <random>

#include "client/scripting/trigger.h"
#include "client/scripting/trigger_prefilter.h"

namespace {

using literal_list = std::optional<std::vector<std::string>>;

TEST(trigger_prefilter, RequiredLiteralsOfPatterns) {
  const struct {
    const char* pattern;
    // Branches of an alternation each give a literal. An optional or repeated character ends the
    // literal before it, so "colou?r" gives "colo". nullopt appears when a line could match with
    // no fixed text, when case is ignored, or when a branch has no literal.
    literal_list expected;
  } cases[] = {
      {"^You hit (\\w+) for (\\d+) damage", std::vector<std::string>{"You hit "}},
      {"^(\\w+) (tells|says) you", std::vector<std::string>{" you"}},
      {"(golden|silver) key", std::vector<std::string>{"golden", "silver"}},
      {"^(?:fire|ice)bolt", std::vector<std::string>{"bolt"}},
      {"(?:fireball|icicle)", std::vector<std::string>{"fireball", "icicle"}},
      {"colou?r", std::vector<std::string>{"colo"}},
      {"ab+c", std::vector<std::string>{"ab"}},
      {"x{0,3}yz", std::vector<std::string>{"yz"}},
      {"a\\.b\\(c", std::vector<std::string>{"a.b(c"}},
      {"caf\xC3\xA9?s", std::vector<std::string>{"caf"}},
      {"(?<who>\\w+) waves", std::vector<std::string>{" waves"}},
      {"[abc]+ at [^x]", std::vector<std::string>{" at "}},
      {"^\\d+$", std::nullopt},
      {"(?i)hello", std::nullopt},
      {"hello|\\d+", std::nullopt},
      {"(hello)?", std::nullopt},
      {"\\x41BC", std::nullopt},
      {"(a|)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(required_literals(c.pattern), c.expected) << c.pattern;
}

TEST(trigger_prefilter, AutomatonMarksEntriesWhoseLiteralAppears) {
  literal_prefilter filter;
  // Entries are numbered in the order added, 0 to 3. Entry 2 has no literal, so it is marked for
  // every line.
  filter.add(std::vector<std::string>{"he", "she"});
  filter.add(std::vector<std::string>{"hers"});
  filter.add(std::nullopt);
  filter.add(std::vector<std::string>{"xyz"});
  filter.build();
  const struct {
    const char* line;
    std::vector<bool> marked;
  } cases[] = {
      {"ushers", {true, true, true, false}},
      {"sh", {false, false, true, false}},
      {"xyxyz", {false, false, true, true}},
      {"", {false, false, true, false}},
  };
  candidate_set set;
  for (const auto& c : cases) {
    // The same set is reused, and the expected false values show that scan clears earlier marks.
    filter.scan(c.line, set);
    for (size_t i = 0; i < c.marked.size(); ++i) EXPECT_EQ(set.test(i), c.marked[i]) << c.line << " entry " << i;
  }
}

// The prefiltered scan must find exactly what running every pattern finds.
TEST(trigger_prefilter, SameHitsAsRunningEveryPattern) {
  const char* patterns[] = {"^You (hit|miss) (\\w+)", "gold", "(?:north|south)(east|west)?", "^\\d+ hp",
                            "a+b",         "(?i)orc", "s[aeiou]y",                  "xy?z",
                            "\\bthe\\b",   "ab|cd|e"};
  trigger_list triggers;
  int id = 1;
  for (const char* p : patterns) {
    auto trigger = std::make_shared<trigger_entry>();
    trigger->id = id++;
    trigger->pattern_text = p;
    std::string error;
    trigger->pattern = compiled_pattern::compile(p, &error);
    ASSERT_TRUE(trigger->pattern) << error;
    triggers.add(trigger);
  }
  // A fixed seed makes the lines repeatable, and every seventh line gets "You hit the orc" in
  // front so the anchored patterns get hits.
  std::mt19937 random(7);
  const std::string alphabet = "abcdeghilmnorstuvwxyzY0123 ";
  std::vector<trigger_hit> fast, slow;
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const int length = static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) line.push_back(alphabet[random() % alphabet.size()]);
    if (n % 7 == 0) line = "You hit the orc" + line;
    triggers.match(line, fast);
    triggers.match_each(line, slow);
    ASSERT_EQ(fast.size(), slow.size()) << line;
    // The hits must name the same triggers in the same order.
    for (size_t i = 0; i < fast.size(); ++i) EXPECT_EQ(fast[i].trigger, slow[i].trigger) << line;
  }
}

}  // namespace

namespace {

TEST(trigger_prefilter, LongAndManyLiteralsStayCorrect) {
  literal_prefilter filter;
  std::mt19937 random(11);
  std::vector<std::string> literals;
  for (int i = 0; i < 3000; ++i) {
    std::string literal;
    for (int j = 0; j < 40; ++j) literal.push_back(static_cast<char>(random() % 256));
    literals.push_back(literal);
    filter.add(std::vector<std::string>{literal});
  }
  filter.build();  // too large for the automaton: every entry is a candidate
  candidate_set set;
  filter.scan("nothing", set);
  EXPECT_TRUE(set.test(0) && set.test(2999));

  // The literal is 34 characters long. The scan looks only for its start, and 24 'a's are enough
  // while 23 are not, so 24 characters are used.
  literal_prefilter small;
  small.add(std::vector<std::string>{std::string(30, 'a') + "TAIL"});
  small.build();
  small.scan(std::string(24, 'a'), set);  // a long literal is looked for by its start
  EXPECT_TRUE(set.test(0));
  small.scan(std::string(23, 'a'), set);
  EXPECT_FALSE(set.test(0));
}

}  // namespace
