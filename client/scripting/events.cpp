/*
 * Maps a name to script_event by its index in script_event_names; an unknown name gives nullopt.
 */
#include "client/scripting/events.h"

std::optional<script_event> script_event_from_name(std::string_view name) {
  for (size_t i = 0; i < script_event_names.size(); ++i) {
    if (script_event_names[i] == name) return static_cast<script_event>(i);
  }
  return std::nullopt;
}
