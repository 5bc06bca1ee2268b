// The "map" command: the server asks the client to show, hide or point out (flash) its map
// with the configuration command "automap".
#include "server/game_session.h"

namespace world {

void game_session::map_command(const std::string& args) {
  if (args.empty()) {
    kv("config", "automap flash");
    say("You unfold your map and look it over.\n");
  } else if (args == "on") {
    kv("config", "automap enable");
    say("You keep your map at hand.\n");
  } else if (args == "off") {
    kv("config", "automap disable");
    say("You fold your map away.\n");
  } else {
    say("Try 'map', 'map on' or 'map off'.\n");
  }
  prompt();
}

}  // namespace world
