// Handlers of the client's typed events, registered by on(event, f).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "client/scripting/script_item.h"

enum class script_event { login, disconnect, vitals, channel, kv };
// Must stay in script_event's order, because script_event_from_name casts an index in this array
// to the enum.
inline constexpr std::array<std::string_view, 5> script_event_names = {"login", "disconnect", "vitals", "channel",
                                                                       "kv"};

std::optional<script_event> script_event_from_name(std::string_view name);

// One function registered with on(); event picks which client event calls it.
struct event_handler : script_item {
  script_event event = script_event::login;
};

struct vitals_values {
  int hp = 0, max_hp = 0;
  int mana = 0, max_mana = 0;
  int moves = 0, max_moves = 0;
};

class event_handlers : public item_list<event_handler> {};
