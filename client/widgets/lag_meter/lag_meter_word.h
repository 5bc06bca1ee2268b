// The server's configuration command for the lag meter: "lag_meter on" or "lag_meter off" (and
// enable/disable, as every other switch word takes them).
#pragma once

#include <functional>

#include "client/events/event_hub.h"

// switch_to runs with the switch asked for; another action goes to the debug log at level 2.
[[nodiscard]] event_hub::subscription serve_lag_meter_word(event_hub& events, std::function<void(bool on)> switch_to);
