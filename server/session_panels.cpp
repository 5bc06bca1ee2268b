// What the session keeps up to date in the client's side panels beyond the hint buttons: the
// function-key labels, which follow the room and the fight; the menu-only "Journal" popup, which
// collects the notable events through "append"; and "scan" (the keypad centre), which looks
// through every exit of the room.
#include <string>

#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

std::string game_session::fkey_command(int number) const {
  switch (number) {
    case 1: return "look";
    case 2: return "score";
    case 3: return "kill";
    case 4: return "flee";
    case 5: return "recall";
    case 6: return asleep_ ? "wake" : "rest";
    case 7: return "who";
    case 8: return "help";
    default: return {};
  }
}

void game_session::send_fkeys() {
  const world_data& w = engine_.data();
  std::string wanted[8] = {"Look", "Score", "Attack", "", "Recall", asleep_ ? "Wake" : "Rest", "Who", "Help"};
  if (fighting_ >= 0) {
    wanted[2] = "Fighting " + w.creatures[fighting_].id;
    wanted[3] = "Flee";
  } else {
    for (size_t i = 0; i < w.creatures.size(); ++i)
      if (w.creatures[i].room == room_ && creatures_[i].hp > 0) {
        wanted[2] = "Attack " + w.creatures[i].id;
        break;
      }
  }
  for (int i = 0; i < 8; ++i) {
    if (wanted[i] == sent_fkeys_[i]) continue;
    sent_fkeys_[i] = wanted[i];
    tag("bf" + std::to_string(i + 1), wanted[i]);
  }
}

void game_session::journal(const std::string& ansi_text) {
  if (style_ != output_style::rpc) return;
  // Appended whether or not the window is open: the client keeps it for when it is.
  tag("append", "Journal");
  say(ansi_text);
  tag_empty("unappend");
}

void game_session::scan(const std::string& /*options*/) {
  const world_data& w = engine_.data();
  const struct room& here = w.rooms[room_];
  std::string text = std::string(ansi::cyan) + "You look around you:" + ansi::reset + "\n";
  int seen = 0;
  for (int d = 0; d < direction_count; ++d) {
    const room_exit& exit = here.exits[d];
    if (exit.target < 0) continue;
    ++seen;
    std::string line = std::string("  ") + ansi::bright + ansi::white + direction_of(d).name + ansi::reset + ": ";
    if (!exit.door_name.empty() && !door_is_open(doors_, room_, d)) {
      text += line + "a closed " + exit.door_name + ".\n";
      continue;
    }
    line += w.rooms[exit.target].title;
    for (size_t i = 0; i < w.creatures.size(); ++i)
      if (w.creatures[i].room == exit.target && creatures_[i].hp > 0)
        line += std::string(", ") + ansi::red + w.creatures[i].name + ansi::reset + " is there";
    text += line + ".\n";
  }
  if (!seen) text += "  There is no way out of here.\n";
  say(text);
  prompt();
}

}  // namespace world
