// "chronicle [N]": the town's chronicle, N numbered lines at once (200 without a number, at most
// 5000), so a player has a long scrollback to hold back and search.
#pragma once

#include <string>

namespace world {

class game_session;

// True when the word was "chronicle" (the lines are then sent).
bool chronicle_command(game_session& session, const std::string& word, const std::string& rest);

}  // namespace world
