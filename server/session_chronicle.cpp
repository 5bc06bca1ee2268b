/*
 * Builds the whole chronicle as one string and sends it with a single notify call.
 */
#include "server/session_chronicle.h"

#include <cstdlib>

#include "server/ansi.h"
#include "server/game_session.h"

namespace world {

namespace {

const char* const events[] = {
    "the baker burned the morning loaves",     "a merchant from the coast sold blue cloth",
    "the bridge toll rose by a copper",        "two dogs fought in the square at noon",
    "the smith mended the temple bell",        "rain flooded the cellar of the inn",
    "a stranger asked the way to the Deepwood", "the orchard gave its first apples",
};

}  // namespace

bool chronicle_command(game_session& session, const std::string& word, const std::string& rest) {
  if (word != "chronicle") return false;
  // A missing number gives 200; text strtol cannot read gives 0 and is raised to 1, so "chronicle
  // x" sends one line.
  long count = rest.empty() ? 200 : std::strtol(rest.c_str(), nullptr, 10);
  if (count < 1) count = 1;
  if (count > 5000) count = 5000;
  std::string text = std::string(ansi::cyan) + "The chronicle of Brindlemark:" + ansi::reset;
  for (long i = 1; i <= count; ++i)
    text += "\nDay " + std::to_string(i) + ": " + events[(i * 5) % 8] + ".";
  session.notify(text);
  return true;
}

}  // namespace world
