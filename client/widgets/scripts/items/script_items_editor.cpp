/*
 * Checks the text of an alias, trigger or timer form, builds the item from it, and edits the three
 * lists of a script_items. Each check returns an empty string on success or a sentence saying why
 * the entry is refused, and the make_*_item functions stop at the first such reason. add and
 * replace go through store, which builds the item before touching the list, so a refused entry
 * leaves the list as it was. rows and fields turn the items back into display rows and form text.
 */
#include "client/widgets/scripts/items/script_items_editor.h"

#include <charconv>
#include <cmath>

#include "client/scripting/pattern.h"
#include "client/scripting/timer.h"
#include "client/scripting/trigger.h"

namespace {

// A day: longer periods are not what a game timer is for, and the milliseconds fit an int.
constexpr double longest_timer_seconds = 86400.0;

// The configuration file keeps printable ASCII only (the game speaks nothing else).
std::string check_text(std::string_view what, std::string_view text) {
  if (text.size() > script_item_text_limit) {
    return std::string(what) + " is longer than " + std::to_string(script_item_text_limit) + " characters";
  }
  // The length is checked in bytes. This scan then refuses tab, newline and every non-ASCII byte,
  // since each UTF-8 byte is above 126.
  for (unsigned char c : text) {
    if (c < 32 || c > 126) return std::string(what) + " may hold only printable ASCII characters";
  }
  return "";
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The lines of the commands field, blank ones left out; "" or the reason they are refused.
std::string split_commands(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  // The <= lets the segment after the final newline be read: "a\n\nb\n" gives "a", a skipped empty
  // line, "b", and a skipped empty tail, ending with start at 6.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Removes the carriage return of a CRLF line, which check_text would otherwise refuse as a
    // control character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank means spaces and tabs only; a kept line is checked and stored untrimmed.
    if (!trimmed(line).empty()) {
      if (std::string reason = check_text("a command", line); !reason.empty()) return reason;
      // Checked before the push, so exactly script_item_command_limit commands are accepted and
      // the next one is refused.
      if (out.size() == script_item_command_limit) {
        return "more than " + std::to_string(script_item_command_limit) + " commands";
      }
      out.emplace_back(line);
    }
    start = end + 1;
  }
  return "";
}

std::string check_pattern(std::string_view pattern, bool plain) {
  if (pattern.empty()) return plain ? "the text to look for is empty" : "the pattern is empty";
  if (std::string reason = check_text("the pattern", pattern); !reason.empty()) return reason;
  // Text marked plain is not compiled; only a pattern must compile.
  if (plain) return "";
  std::string error;
  if (!compiled_pattern::compile(pattern, &error)) return "the pattern is not valid: " + error;
  return "";
}

std::string joined_commands(const std::vector<std::string>& commands) {
  std::string text;
  for (const auto& command : commands) {
    if (!text.empty()) text += '\n';
    text += command;
  }
  return text;
}

std::string commands_row(const std::vector<std::string>& commands) {
  std::string text;
  for (const auto& command : commands) {
    if (!text.empty()) text += "; ";
    text += command;
  }
  return text;
}


// One specialisation per item type lets store pick the right vector from Item at compile time; the
// make_item overloads do the same for the builder.
template <typename Item>
std::vector<Item>& list_of(script_items& items);
template <>
std::vector<script_alias_item>& list_of(script_items& items) { return items.aliases; }
template <>
std::vector<script_trigger_item>& list_of(script_items& items) { return items.triggers; }
template <>
std::vector<script_timer_item>& list_of(script_items& items) { return items.timers; }

std::string make_item(const script_item_fields& fields, script_alias_item& out) { return make_alias_item(fields, out); }
std::string make_item(const script_item_fields& fields, script_trigger_item& out) {
  return make_trigger_item(fields, out);
}
std::string make_item(const script_item_fields& fields, script_timer_item& out) { return make_timer_item(fields, out); }

// Checks the fields and puts the entry at index (a new one past the end).
template <typename Item>
std::string store(script_items& items, size_t index, const script_item_fields& fields) {
  // The item is built and checked first, so a refused entry leaves the list unchanged; an index at
  // or past the end appends.
  Item item;
  if (std::string reason = make_item(fields, item); !reason.empty()) return reason;
  auto& list = list_of<Item>(items);
  if (index < list.size()) {
    list[index] = std::move(item);
  } else {
    list.push_back(std::move(item));
  }
  return "";
}

template <typename Items, typename F>
auto with_list(Items& items, script_item_kind kind, F&& f) {
  // Any kind other than alias or trigger falls through to the timers. The generic lambda must
  // return the same type for all three vectors.
  switch (kind) {
    case script_item_kind::alias: return f(items.aliases);
    case script_item_kind::trigger: return f(items.triggers);
    case script_item_kind::timer: break;
  }
  return f(items.timers);
}

}  // namespace

std::string make_alias_item(const script_item_fields& fields, script_alias_item& out) {
  // An alias pattern is always compiled; plain is not consulted.
  if (std::string reason = check_pattern(fields.pattern, false); !reason.empty()) return reason;
  std::vector<std::string> commands;
  if (std::string reason = split_commands(fields.commands, commands); !reason.empty()) return reason;
  if (commands.empty()) return "an alias needs at least one command";
  out = {fields.pattern, std::move(commands)};
  return "";
}

std::string make_trigger_item(const script_item_fields& fields, script_trigger_item& out) {
  if (std::string reason = check_pattern(fields.pattern, fields.plain); !reason.empty()) return reason;
  std::vector<std::string> commands;
  if (std::string reason = split_commands(fields.commands, commands); !reason.empty()) return reason;
  // Colour and sound are stored trimmed, the pattern as given.
  const std::string colour(trimmed(fields.colour));
  if (!colour.empty() && !valid_trigger_colour(colour)) {
    return "unknown colour '" + colour + "' (a colour name such as red, or #rrggbb)";
  }
  const std::string sound(trimmed(fields.sound));
  if (std::string reason = check_text("the sound name", sound); !reason.empty()) return reason;
  // A trigger must do something: run commands, hide the line, colour it or play a sound.
  if (commands.empty() && !fields.gag && colour.empty() && sound.empty()) {
    return "a trigger needs a command, a colour, a sound or to hide the line";
  }
  out = {fields.pattern, fields.plain, std::move(commands), fields.gag, colour, sound};
  return "";
}

std::string make_timer_item(const script_item_fields& fields, script_timer_item& out) {
  const std::string_view text = trimmed(fields.seconds);
  double seconds = 0;
  // from_chars ignores the locale and refuses a leading plus sign. It does accept inf and nan,
  // which isfinite refuses below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be consumed: "2s" parses 2 but leaves s, so it is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds)) {
    return "the seconds must be a number such as 2.5";
  }
  const double shortest = static_cast<double>(shortest_timer_ms) / 1000.0;
  // The small slack keeps a typed value equal to the shortest period from failing when its double
  // lands just below the quotient.
  if (seconds < shortest - 1e-9) return "a timer runs at most every " + seconds_text(shortest_timer_ms) + " seconds";
  if (seconds > longest_timer_seconds) return "a timer runs at least once a day (86400 seconds)";
  std::vector<std::string> commands;
  if (std::string reason = split_commands(fields.commands, commands); !reason.empty()) return reason;
  if (commands.empty()) return "a timer needs at least one command";
  // Rounded to the nearest millisecond (2.5 gives 2500) and raised to the shortest period; a day
  // is 86400000, which fits an int.
  out.milliseconds = static_cast<int>(std::max<long long>(shortest_timer_ms, std::llround(seconds * 1000.0)));
  out.commands = std::move(commands);
  out.repeating = fields.repeating;
  return "";
}

std::string seconds_text(int milliseconds) {
  std::string text = std::to_string(milliseconds / 1000);
  int fraction = milliseconds % 1000;
  if (fraction == 0) return text;
  // Adding 1000 keeps the fraction's leading zeros: 1005 gives "1005", then "005", so "1.005";
  // 2500 gives "500", trimmed to "5", so "2.5".
  std::string digits = std::to_string(1000 + fraction).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return text + "." + digits;
}

size_t script_items_editor::count(script_item_kind kind) const {
  return with_list(items_, kind, [](const auto& list) { return list.size(); });
}

std::vector<std::string> script_items_editor::rows(script_item_kind kind) const {
  std::vector<std::string> rows;
  switch (kind) {
    case script_item_kind::alias:
      for (const auto& alias : items_.aliases) rows.push_back(alias.pattern + "  =>  " + commands_row(alias.commands));
      break;
    case script_item_kind::trigger:
      for (const auto& trigger : items_.triggers) {
        // A plain trigger's text is shown in double quotes to tell it from a pattern.
        std::string row = (trigger.plain ? "\"" + trigger.pattern + "\"" : trigger.pattern) + "  =>  " +
                          commands_row(trigger.commands);
        std::string extras;
        if (trigger.gag) extras += "hidden";
        if (!trigger.colour.empty()) extras += (extras.empty() ? "" : ", ") + trigger.colour;
        // Extras read like "hidden, red, sound bell", with a comma only between the parts present.
        if (!trigger.sound.empty()) extras += (extras.empty() ? "sound " : ", sound ") + trigger.sound;
        if (!extras.empty()) row += "  (" + extras + ")";
        rows.push_back(std::move(row));
      }
      break;
    case script_item_kind::timer:
      for (const auto& timer : items_.timers) {
        rows.push_back((timer.repeating ? "every " : "once after ") + seconds_text(timer.milliseconds) + " s  =>  " +
                       commands_row(timer.commands));
      }
      break;
  }
  return rows;
}

script_item_fields script_items_editor::fields(script_item_kind kind, size_t index) const {
  // An index out of range gives the default, empty fields.
  script_item_fields fields;
  switch (kind) {
    case script_item_kind::alias:
      if (index < items_.aliases.size()) {
        const auto& alias = items_.aliases[index];
        fields.pattern = alias.pattern;
        fields.commands = joined_commands(alias.commands);
      }
      break;
    case script_item_kind::trigger:
      if (index < items_.triggers.size()) {
        const auto& trigger = items_.triggers[index];
        fields.pattern = trigger.pattern;
        fields.plain = trigger.plain;
        fields.commands = joined_commands(trigger.commands);
        fields.gag = trigger.gag;
        fields.colour = trigger.colour;
        fields.sound = trigger.sound;
      }
      break;
    case script_item_kind::timer:
      if (index < items_.timers.size()) {
        const auto& timer = items_.timers[index];
        fields.seconds = seconds_text(timer.milliseconds);
        fields.commands = joined_commands(timer.commands);
        fields.repeating = timer.repeating;
      }
      break;
  }
  return fields;
}

std::string script_items_editor::add(script_item_kind kind, const script_item_fields& fields) {
  // Passing count as the index makes store append.
  return replace(kind, count(kind), fields);
}

std::string script_items_editor::replace(script_item_kind kind, size_t index, const script_item_fields& fields) {
  // A larger index is clamped to the end, so it appends rather than leaving a gap.
  if (index > count(kind)) index = count(kind);
  switch (kind) {
    case script_item_kind::alias: return store<script_alias_item>(items_, index, fields);
    case script_item_kind::trigger: return store<script_trigger_item>(items_, index, fields);
    case script_item_kind::timer: break;
  }
  return store<script_timer_item>(items_, index, fields);
}

void script_items_editor::remove(script_item_kind kind, size_t index) {
  with_list(items_, kind, [index](auto& list) {
    // An index out of range is ignored.
    if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  });
}

bool script_items_editor::move(script_item_kind kind, size_t index, int delta) {
  return with_list(items_, kind, [index, delta](auto& list) {
    // A delta of -1 at index 0 wraps to the largest size_t, which the range check refuses, so
    // nothing moves and false is returned.
    const size_t other = index + static_cast<size_t>(delta);
    if (index >= list.size() || other >= list.size()) return false;
    std::swap(list[index], list[other]);
    return true;
  });
}
