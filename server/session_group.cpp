// Forming the group: the companions (Aldo, Rex) walk with a new arrival, and the player can send
// one away ("dismiss aldo") and ask them back ("invite aldo"). The group display shows who is in.
#include <cctype>
#include <string>

#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

namespace {

std::string lower_name(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool game_session::group_command(const std::string& word, const std::string& rest) {
  const bool invite = word == "invite";
  if (!invite && word != "dismiss") return false;
  const auto& kinds = engine_.data().companions;
  std::string wanted = lower_name(rest);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  for (size_t i = 0; i < kinds.size() && i < companions_.size(); ++i) {
    if (wanted.empty() || lower_name(kinds[i].name).compare(0, wanted.size(), wanted) != 0) continue;
    companion_state& c = companions_[i];
    if (invite == c.in_group) {
      say(kinds[i].name + (invite ? " is already in your group.\n" : " is not in your group.\n"));
    } else {
      c.in_group = invite;
      say(std::string(ansi::cyan) + kinds[i].name + (invite ? " joins your group." : " leaves your group.") +
          ansi::reset + "\n");
      send_group(false);
    }
    prompt();
    return true;
  }
  say("There is nobody called '" + rest + "' to " + (invite ? "invite" : "dismiss") + ".\n");
  prompt();
  return true;
}

}  // namespace world
