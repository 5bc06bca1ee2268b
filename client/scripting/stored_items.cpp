// The character configuration's aliases, triggers and timers as engine items. They are built
// here from their fields, never written out as Lua source, so a pattern or command holding
// quotes, brackets or "]]" stays the text the player typed.
#include <algorithm>

#include "client/scripting/script_engine.h"

namespace {

std::string command_text(const std::vector<std::string>& commands) {
  std::string text;
  for (const auto& command : commands) {
    if (!text.empty()) text += '\n';
    text += command;
  }
  return text;
}

std::string site_of(const char* kind, size_t index) {
  return std::string("Aliases and Triggers: ") + kind + " " + std::to_string(index + 1);
}

}  // namespace

void script_engine::set_stored_items(const script_items& items) {
  // The window hands the lists over whenever settings are applied again (a theme change, a
  // reconnect); the same lists keep their timers' periods running.
  if (items == stored_) return;
  stored_ = items;
  for (int id : stored_ids_) {
    aliases_.remove(id);
    triggers_.remove(id);
    timers_.remove(id);
  }
  register_stored_items();
}

void script_engine::register_stored_items() {
  stored_ids_.clear();
  for (size_t i = 0; i < stored_.aliases.size(); ++i) {
    const script_alias_item& item = stored_.aliases[i];
    const std::string site = site_of("alias", i);
    // The dialog never stores an empty pattern; from a hand-edited file it would take every line.
    if (item.pattern.empty()) {
      report(site + ": the pattern is empty");
      continue;
    }
    std::string error;
    auto compiled = compiled_pattern::compile(item.pattern, &error);
    if (!compiled) {
      report(site + ": alias pattern: " + error);
      continue;
    }
    auto entry = std::make_shared<alias_entry>();
    entry->id = next_id_++;
    entry->action.text = command_text(item.commands);
    entry->action.site = site;
    entry->pattern = std::move(compiled);
    stored_ids_.push_back(entry->id);
    aliases_.add(std::move(entry));
  }
  for (size_t i = 0; i < stored_.triggers.size(); ++i) {
    const script_trigger_item& item = stored_.triggers[i];
    const std::string site = site_of("trigger", i);
    if (!item.colour.empty() && !valid_trigger_colour(item.colour)) {
      report(site + ": unknown colour '" + item.colour + "'");
      continue;
    }
    if (item.pattern.empty()) {
      report(site + ": the pattern is empty");
      continue;
    }
    auto entry = std::make_shared<trigger_entry>();
    entry->pattern_text = item.pattern;
    if (!item.plain) {
      std::string error;
      entry->pattern = compiled_pattern::compile(item.pattern, &error);
      if (!entry->pattern) {
        report(site + ": trigger pattern: " + error);
        continue;
      }
    }
    entry->id = next_id_++;
    entry->action.text = command_text(item.commands);
    entry->action.site = site;
    entry->options.plain = item.plain;
    entry->options.gag = item.gag;
    entry->options.color = item.colour;
    entry->options.sound = item.sound;
    stored_ids_.push_back(entry->id);
    triggers_.add(std::move(entry));
  }
  for (size_t i = 0; i < stored_.timers.size(); ++i) {
    const script_timer_item& item = stored_.timers[i];
    auto entry = std::make_shared<timer_entry>();
    entry->id = next_id_++;
    entry->action.text = command_text(item.commands);
    entry->action.site = site_of("timer", i);
    entry->interval_ms = std::max<int64_t>(shortest_timer_ms, item.milliseconds);
    entry->repeating = item.repeating;
    timers_.place(*entry);
    stored_ids_.push_back(entry->id);
    timers_.add(std::move(entry));
  }
}
