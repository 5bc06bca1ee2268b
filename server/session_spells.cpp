// Combat spells: burning hands, shocking grasp and sickening touch. Each costs mana, hurts the
// creature being fought and leaves its mark on the caster for a while, which the client shows as
// that spell's status icon until it wears off.
#include <algorithm>
#include <cctype>
#include <string>

#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

namespace {

struct combat_spell {
  const char* name;
  int mana;
  int damage;
  int seconds;  // how long the effect (and its icon) lasts
  const char* cast_text;
  const char* fade_text;
};

const combat_spell spells[game_session::combat_spell_count] = {
    {"burning hands", 10, 14, 20, "Flames leap from your fingertips!", "The heat leaves your hands."},
    {"shocking grasp", 12, 18, 15, "Lightning crackles along your arms!", "The tingling in your arms fades."},
    {"sickening touch", 8, 10, 30, "Your touch turns foul and green!", "Your hands feel clean again."},
};

// "burning hands", "'burning hands'", "burning", "shock" ...: the first spell whose name starts
// with the words given; -1 for none.
int find_spell(std::string words) {
  words.erase(std::remove(words.begin(), words.end(), '\''), words.end());
  while (!words.empty() && words.back() == ' ') words.pop_back();
  if (words.size() < 3) return -1;
  for (int i = 0; i < game_session::combat_spell_count; ++i)
    if (std::string(spells[i].name).compare(0, words.size(), words) == 0) return i;
  return -1;
}

}  // namespace

bool game_session::cast_combat_spell(const std::string& words) {
  const int index = find_spell(words);
  if (index < 0) return false;
  const combat_spell& spell = spells[index];
  if (mana_ < spell.mana) {
    say("You are too drained to cast.\n");
    return true;
  }
  mana_ -= spell.mana;
  spell_seconds_[index] = spell.seconds;
  say(std::string(ansi::bright) + ansi::magenta + spell.cast_text + ansi::reset + "\n");
  send_icons();
  if (fighting_ >= 0) {
    const creature_kind& kind = engine_.data().creatures[fighting_];
    creature_state& foe = creatures_[fighting_];
    const int damage = spell.damage + level_ * 2 + static_cast<int>(rng_() % 6);
    foe.hp = std::max(0, foe.hp - damage);
    say(std::string(ansi::green) + "Your spell strikes " + kind.name + " (" + std::to_string(damage) + ")." +
        ansi::reset + "\n");
    flush();
    if (style_ == output_style::rpc) out_.sound("combat/hit");
    if (foe.hp <= 0) {
      creature_killed();
      send_group(false);
      return true;
    }
    if (style_ == output_style::rpc) out_.enemy(kind.name, foe.hp * 100 / kind.max_hp);
  }
  send_vitals(false);
  send_group(false);
  return true;
}

void game_session::tick_spells() {
  bool changed = false;
  for (int i = 0; i < combat_spell_count; ++i) {
    if (spell_seconds_[i] <= 0 || --spell_seconds_[i] > 0) continue;
    changed = true;
    say(std::string(spells[i].fade_text) + "\n");
  }
  if (changed) {
    send_icons();
    prompt();
  }
}

}  // namespace world
