/*
 * Checks trigger colours and matches a line against the trigger list. match rebuilds the literal
 * prefilter whenever the list's generation has changed, scans the line once for candidate entries
 * and tests only those; match_each tests every enabled trigger. test records each hit with its
 * spans, and a pattern that gives up is recorded only on its first give-up for that trigger.
 */
#include "client/scripting/trigger.h"

#include <array>
#include <bit>

namespace {

constexpr std::array<std::string_view, 18> colour_names = {
    "black", "red",          "green",      "yellow",      "blue",          "magenta",
    "cyan",  "white",        "gray",       "grey",        "bright_red",    "bright_green",
    "bright_yellow", "bright_blue", "bright_magenta", "bright_cyan", "bright_white", "orange"};

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool valid_trigger_colour(std::string_view colour) {
  if (colour.size() == 7 && colour[0] == '#') {
    for (size_t i = 1; i < 7; ++i) {
      if (!is_hex(colour[i])) return false;
    }
    return true;
  }
  for (auto name : colour_names) {
    if (name == colour) return true;
  }
  return false;
}

void trigger_list::rebuild() {
  // The prefilter numbers entries in the order they are added, so indexed_ keeps that order to
  // turn a candidate bit back into its trigger.
  indexed_ = items();
  prefilter_.clear();
  for (const auto& trigger : indexed_) {
    if (trigger->options.plain) {
      prefilter_.add(std::vector<std::string>{trigger->pattern_text});
    } else {
      // A pattern with no provable literal gives nullopt, which the prefilter treats as a
      // candidate on every line.
      prefilter_.add(required_literals(trigger->pattern_text));
    }
  }
  prefilter_.build();
  built_generation_ = generation();
}

bool trigger_list::test(const std::shared_ptr<trigger_entry>& trigger, std::string_view line,
                        std::vector<trigger_hit>& hits) {
  if (trigger->options.plain) {
    const size_t at = line.find(trigger->pattern_text);
    if (at == std::string_view::npos) return false;
    // A plain hit is the first occurrence only: "orc" in "an orc" gives bytes 3 to 6.
    hits.push_back({trigger, {{at, at + trigger->pattern_text.size(), true}}, false});
    return true;
  }
  switch (trigger->pattern->match(line, groups_)) {
    case match_result::matched:
      hits.push_back({trigger, groups_, false});
      return true;
    case match_result::too_costly:
      // Later give-ups of the same trigger add no hit and count as no match.
      if (!trigger->reported_costly) {
        trigger->reported_costly = true;
        hits.push_back({trigger, {}, true});
      }
      return false;
    case match_result::no_match:
      return false;
  }
  return false;
}

void trigger_list::match(std::string_view line, std::vector<trigger_hit>& hits) {
  hits.clear();
  if (built_generation_ != generation()) rebuild();
  if (indexed_.empty()) return;
  prefilter_.scan(line, candidates_);
  const auto& words = candidates_.words();
  for (size_t w = 0; w < words.size(); ++w) {
    uint64_t bits = words[w];
    while (bits != 0) {
      // Bit 5 of word 1 is entry 69; the next line clears that lowest set bit so the loop visits
      // each candidate once, in entry order.
      const size_t entry = w * 64 + static_cast<size_t>(std::countr_zero(bits));
      bits &= bits - 1;
      const auto& trigger = indexed_[entry];
      if (trigger->enabled && !trigger->removed) test(trigger, line, hits);
    }
  }
}

void trigger_list::match_each(std::string_view line, std::vector<trigger_hit>& hits) {
  hits.clear();
  for (const auto& trigger : items()) {
    if (trigger->enabled) test(trigger, line, hits);
  }
}
