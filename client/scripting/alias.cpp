/*
 * Finds the alias that rewrites a typed line and expands an action text into commands. find stops
 * at the first enabled match and leaves its captures in groups, and action_lines fills those in
 * before splitting the text into lines.
 */
#include "client/scripting/alias.h"

std::shared_ptr<alias_entry> alias_list::find(std::string_view line, std::vector<match_span>& groups,
                                              std::vector<std::shared_ptr<alias_entry>>& costly) const {
  for (const auto& alias : items()) {
    if (!alias->enabled) continue;
    // On too_costly the alias goes into costly only the first time, since reported_costly stays
    // set, and the search moves on.
    switch (alias->pattern->match(line, groups)) {
      case match_result::matched:
        return alias;
      case match_result::too_costly:
        if (!alias->reported_costly) {
          alias->reported_costly = true;
          costly.push_back(alias);
        }
        break;
      case match_result::no_match:
        break;
    }
  }
  return nullptr;
}

std::vector<std::string> action_lines(std::string_view text, std::string_view subject,
                                      const std::vector<match_span>& groups) {
  std::vector<std::string> lines;
  const std::string filled = substitute_groups(text, subject, groups);
  size_t start = 0;
  // The <= gives the text after the last newline its own pass: "a\r\nb\n" yields "a", "b" and a
  // final empty piece, which is dropped.
  while (start <= filled.size()) {
    size_t end = filled.find('\n', start);
    if (end == std::string::npos) end = filled.size();
    std::string line = filled.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}
