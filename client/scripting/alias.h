// Aliases: the typed line is searched with each enabled alias's pattern in definition order and
// the first that matches replaces it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "client/scripting/pattern.h"
#include "client/scripting/script_item.h"

struct alias_entry : script_item {
  std::unique_ptr<compiled_pattern> pattern;
  bool reported_costly = false;
};

// How deep an expanded command may itself be expanded again.
inline constexpr int alias_depth_limit = 10;
// How many commands one typed line may become.
inline constexpr size_t alias_command_limit = 1000;

class alias_list : public item_list<alias_entry> {
 public:
  // The first enabled alias matching line, with its groups; null when none does. An alias whose
  // pattern gave up on the line is skipped and handed back in costly (once per alias).
  std::shared_ptr<alias_entry> find(std::string_view line, std::vector<match_span>& groups,
                                    std::vector<std::shared_ptr<alias_entry>>& costly) const;
};

// The lines of an action text with $0..$9 filled in; empty lines are kept out.
std::vector<std::string> action_lines(std::string_view text, std::string_view subject,
                                      const std::vector<match_span>& groups);
