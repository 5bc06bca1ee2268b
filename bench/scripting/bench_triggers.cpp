// 300 triggers (100 plain substrings, 100 anchored patterns with captures, 100 alternations) over
// 1,000,000 lines of generated game text: room descriptions, combat, channel chatter, prompts.
// Few lines match, as in play. Compared: every trigger's own PCRE2 (JIT) match on every line, the
// literal prefilter that runs PCRE2 only for the triggers whose literal appears, and the whole
// engine (Lua actions for the lines that match).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "client/scripting/script_engine.h"
#include "client/scripting/trigger.h"

namespace {

// three_hundred_triggers indexes items, adjectives, places, verbs and monsters with % 20, 16, 14,
// 8 and 20, matching their sizes.
const char* const names[] = {"Aldric", "Bryn", "Corwin", "Dagny", "Elspeth", "Fenwick", "Garrick", "Hilde", "Isolde", "Jorund"};
const char* const monsters[] = {"goblin", "orc", "troll", "kobold", "wolf", "bandit", "skeleton", "ghoul", "wyvern", "spider",
                                "rat", "bear", "harpy", "ogre", "zombie", "imp", "gnoll", "lizardman", "wraith", "basilisk"};
const char* const adjectives[] = {"dusty", "narrow", "damp", "ancient", "quiet", "crumbling", "sunlit", "gloomy",
                                  "winding", "frozen", "mossy", "ruined", "grand", "silent", "smoky", "muddy"};
const char* const places[] = {"corridor", "hall", "cellar", "courtyard", "forest path", "market square", "chapel",
                              "tavern", "bridge", "cave", "tower stair", "riverbank", "library", "barracks"};
const char* const verbs[] = {"hit", "slash", "pierce", "crush", "bite", "claw", "smite", "maul"};
const char* const items[] = {"sword", "dagger", "shield", "helm", "ring", "amulet", "cloak", "boots", "staff", "lantern",
                             "potion", "scroll", "key", "gem", "coin purse", "torch", "bow", "axe", "mace", "spear"};
const char* const chat[] = {"anyone up for the crypt run?", "brb, dinner", "lol", "where do I buy rope?",
                            "grats on the level!", "the ferry is late again", "need a healer at the bridge",
                            "selling a spare lantern, cheap", "how do I get to the tower?", "thanks all, night"};

// Picks an entry by modulo of one raw generator draw.
template <typename T, size_t N>
const T& pick(std::mt19937& random, const T (&list)[N]) {
  return list[random() % N];
}

// Each line kind is chosen from random() % 10: 0 and 1 room descriptions, 2 exits, 3 and 4 combat,
// 5 a named attack, 6 and 7 chat, 8 an arrival or item, 9 a prompt.
std::string generate_line(std::mt19937& random) {
  char line[512];
  switch (random() % 10) {
    case 0:
    case 1:
      std::snprintf(line, sizeof line, "You are standing in a %s %s. The walls are %s and the air smells of %s.",
                    pick(random, adjectives), pick(random, places), pick(random, adjectives), pick(random, places));
      break;
    case 2:
      std::snprintf(line, sizeof line, "[Exits: north east %s]", random() % 2 ? "south" : "down");
      break;
    case 3:
      std::snprintf(line, sizeof line, "You %s the %s %s.", pick(random, verbs), pick(random, monsters),
                    random() % 2 ? "hard" : "very hard");
      break;
    case 4:
      std::snprintf(line, sizeof line, "The %s %ss you. You are bleeding.", pick(random, monsters), pick(random, verbs));
      break;
    case 5:
      // One named attack in four reports damage, the only shape the anchored triggers can match,
      // with verb plus es as in slashes.
      if (random() % 4 == 0) {
        std::snprintf(line, sizeof line, "%s %ses the %s for %lu damage", pick(random, names), pick(random, verbs),
                      pick(random, monsters), random() % 90);
      } else {
        std::snprintf(line, sizeof line, "%s %ses the %s with a %s.", pick(random, names), pick(random, verbs),
                      pick(random, monsters), pick(random, items));
      }
      break;
    case 6:
      std::snprintf(line, sizeof line, "[OOC] %s: %s", pick(random, names), pick(random, chat));
      break;
    case 7:
      std::snprintf(line, sizeof line, "%s tells you '%s'", pick(random, names), pick(random, chat));
      break;
    case 8:
      // One in three of these lines is an arrival, the shape the alternation triggers look for.
      if (random() % 3 == 0) {
        std::snprintf(line, sizeof line, "A %s %s arrives from the %s.", pick(random, adjectives), pick(random, monsters),
                      random() % 2 ? "north" : "west");
      } else {
        std::snprintf(line, sizeof line, "A %s %s lies here, covered in dust.", pick(random, adjectives), pick(random, items));
      }
      break;
    default:
      std::snprintf(line, sizeof line, "<%luhp %lum %lumv> ", random() % 500, random() % 300, random() % 200);
      break;
  }
  // snprintf truncates at 511 characters, so no line is longer.
  return line;
}

// All lines live in one string with (offset, length) spans, so indexing yields a view without a
// per-line allocation; 32-bit offsets hold since 1,000,000 lines of under 512 bytes stay below 4
// GiB.
struct text_lines {
  std::string bytes;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  std::string_view operator[](size_t i) const { return std::string_view(bytes).substr(spans[i].first, spans[i].second); }
};

// Generated once on first use with a fixed seed; std::mt19937's sequence is fixed by the standard,
// so the draws are the same on each run.
const text_lines& game_text() {
  static const text_lines text = [] {
    text_lines t;
    std::mt19937 random(2026);
    t.spans.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
      const std::string line = generate_line(random);
      t.spans.emplace_back(static_cast<uint32_t>(t.bytes.size()), static_cast<uint32_t>(line.size()));
      t.bytes += line;
    }
    return t;
  }();
  return text;
}

struct trigger_text {
  std::string pattern;
  bool plain;
};

// Three groups of 100 patterns in order: plain substrings, anchored damage patterns and adjective
// alternations.
std::vector<trigger_text> three_hundred_triggers() {
  std::vector<trigger_text> out;
  for (int i = 0; i < 100; ++i) {
    out.push_back({std::string(items[i % 20]) + " of " + adjectives[i % 16] + " " + places[i % 14], true});
  }
  for (int i = 0; i < 100; ++i) {
    // For trigger i, a line matches when its verb is verbs[i % 8] and its monster monsters[i %
    // 20]: Corwin slashes the orc for 12 damage fits i = 1, 41 and 81, three hits.
    out.push_back({"^(\\w+) (?:" + std::string(verbs[i % 8]) + "es|" + verbs[(i + 1) % 8] + "s) the " +
                       monsters[i % 20] + " for (\\d+) damage(?: \\((\\w+)\\))?$",
                   false});
  }
  // Trigger i matches an arrival line when its monster is monsters[i % 20] and its adjective is at
  // position i, i + 5 or i + 9 modulo 16.
  for (int i = 0; i < 100; ++i) {
    out.push_back({"(?:" + std::string(adjectives[i % 16]) + "|" + adjectives[(i + 5) % 16] + "|" + adjectives[(i + 9) % 16] +
                       ") " + monsters[i % 20] + " (?:appears|arrives|flees)",
                   false});
  }
  return out;
}

// Ids run from 1 in pattern order; only non-plain triggers get a compiled pattern.
trigger_list make_triggers() {
  trigger_list triggers;
  int id = 1;
  for (const auto& t : three_hundred_triggers()) {
    auto trigger = std::make_shared<trigger_entry>();
    trigger->id = id++;
    trigger->pattern_text = t.pattern;
    trigger->options.plain = t.plain;
    if (!t.plain) trigger->pattern = compiled_pattern::compile(t.pattern, nullptr);
    triggers.add(trigger);
  }
  return triggers;
}

// Runs every trigger's own match on every line via match_each and adds hits.size() after each
// line; two iterations since one pass covers a million lines.
void BM_triggers_each_pattern(benchmark::State& state) {
  const text_lines& text = game_text();
  trigger_list triggers = make_triggers();
  std::vector<trigger_hit> hits;
  size_t matched = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.spans.size(); ++i) {
      triggers.match_each(text[i], hits);
      matched += hits.size();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.spans.size()));
  // Divided by iterations to give matches per pass over the text, comparable with the prefiltered
  // run.
  state.counters["matches_per_pass"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_triggers_each_pattern)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_triggers_prefiltered(benchmark::State& state) {
  const text_lines& text = game_text();
  trigger_list triggers = make_triggers();
  std::vector<trigger_hit> hits;
  size_t matched = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < text.spans.size(); ++i) {
      // Same loop through match, the prefiltered path.
      triggers.match(text[i], hits);
      matched += hits.size();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.spans.size()));
  state.counters["matches_per_pass"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_triggers_prefiltered)->Unit(benchmark::kMillisecond)->Iterations(5);

// Host that only counts calls to its outputs, so actions run without producing output.
struct quiet_host : script_host {
  size_t calls = 0;
  void send(std::string_view) override { ++calls; }
  void command(std::string_view) override { ++calls; }
  void echo(std::string_view) override { ++calls; }
  void speak(std::string_view) override { ++calls; }
  void play_sound(std::string_view) override { ++calls; }
  void error(std::string_view) override { ++calls; }
};

// The same triggers defined from Lua with function actions, through process_line.
void BM_engine_process_line(benchmark::State& state) {
  // Lua defines a global count and the function counted, which each trigger action adds to.
  const text_lines& text = game_text();
  quiet_host host;
  script_engine engine(host);
  engine.run_line("count = 0 function counted(m, line) count = count + 1 end");
  for (const auto& t : three_hundred_triggers()) {
    std::string quoted;
    // Backslashes and quotes are escaped for the Lua string literal: ^(\w+) is written as ^(\\w+)
    // so Lua turns it back into the original pattern.
    for (char c : t.pattern) {
      if (c == '\\' || c == '"') quoted.push_back('\\');
      quoted.push_back(c);
    }
    // Plain triggers get the {plain = true} option table; the others are passed with the action
    // only.
    engine.run_line("trigger(\"" + quoted + "\", counted" + (t.plain ? ", {plain = true})" : ")"));
  }
  for (auto _ : state) {
    for (size_t i = 0; i < text.spans.size(); ++i) benchmark::DoNotOptimize(engine.process_line(text[i], false));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.spans.size()));
  // trigger_count shows how many of the 300 definitions were registered.
  state.counters["triggers"] = static_cast<double>(engine.trigger_count());
  // count is read back from Lua through run_line and averaged per pass.
  state.counters["actions_per_pass"] = std::stod(engine.run_line("count")) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_engine_process_line)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
