// Reads the world data file: one keyword per line, fields separated by blanks. Every fault is
// reported with its line number; a world with any fault is not used.
#pragma once

#include <string>
#include <string_view>

#include "server/world_data.h"

namespace world {

constexpr size_t max_world_line = 1000;
constexpr size_t max_world_rooms = 2000;
constexpr size_t max_terrains = 60;     // the map sends terrain indexes as one character
constexpr size_t max_reported_errors = 20;

// Returns 1 and fills out when the text is a valid world; 0 with errors (one "line N: ..." per
// line, at most max_reported_errors of them) otherwise.
int parse_world(std::string_view text, world_data& out, std::string& errors);
int load_world_file(const std::string& path, world_data& out, std::string& errors);

}  // namespace world
