// Triggers: every complete line of server text (colour codes removed) and each prompt is matched
// against all enabled triggers; every trigger that matches acts, in definition order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/scripting/pattern.h"
#include "client/scripting/script_item.h"
#include "client/scripting/trigger_prefilter.h"

struct trigger_options {
  bool plain = false;   // the pattern is a substring, not a regular expression
  bool gag = false;     // the line is not shown, logged or spoken
  bool once = false;    // removed after its first match
  bool speak = true;    // false: the line is not spoken
  bool notify = false;  // a desktop notification
  std::string color;    // a colour name or "#rrggbb" for the matched text
  std::string sound;    // a sound to play
};

struct trigger_entry : script_item {
  std::string pattern_text;
  std::unique_ptr<compiled_pattern> pattern;  // null for a plain trigger
  trigger_options options;
  bool reported_costly = false;
};

struct trigger_hit {
  std::shared_ptr<trigger_entry> trigger;
  std::vector<match_span> groups;
  bool too_costly = false;  // the pattern gave up on this line (reported once per trigger)
};

// True for the colour names triggers accept and for "#rrggbb".
bool valid_trigger_colour(std::string_view colour);

class trigger_list : public item_list<trigger_entry> {
 public:
  // The enabled triggers matching line, in definition order. The line is scanned once by the
  // prefilter; only the triggers it marks run their pattern.
  void match(std::string_view line, std::vector<trigger_hit>& hits);
  // Every enabled trigger's pattern, without the prefilter (for comparison in measurements).
  void match_each(std::string_view line, std::vector<trigger_hit>& hits);

 private:
  void rebuild();
  bool test(const std::shared_ptr<trigger_entry>& trigger, std::string_view line, std::vector<trigger_hit>& hits);

  literal_prefilter prefilter_;
  std::vector<std::shared_ptr<trigger_entry>> indexed_;  // the prefilter's entry order
  unsigned built_generation_ = ~0u;
  candidate_set candidates_;
  std::vector<match_span> groups_;
};
