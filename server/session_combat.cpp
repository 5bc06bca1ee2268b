// Fighting the world's creatures, dying and recovering, and what the passing seconds bring:
// regeneration, respawning creatures, the sky and the weather.
#include <algorithm>
#include <cctype>

#include "core/log.h"
#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

// Returns the index of the first living creature in the player's room that matches, or -1. An
// empty word matches any such creature, and an id must match whole. Otherwise any word of the name
// may start with the given word: for "a giant rat" and "gia", "a" is too short, then "giant"
// starts with "gia" and matches. The index is shared by the data's creatures and creatures_.
int game_session::creature_in_room(const std::string& word) const {
  const auto& kinds = engine_.data().creatures;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].room != room_ || creatures_[i].hp <= 0) continue;
    if (word.empty() || kinds[i].id == word) return static_cast<int>(i);
    // Any word of the name, or its beginning: "kill rat", "kill gia".
    size_t pos = 0;
    const std::string& name = kinds[i].name;
    while (pos < name.size()) {
      size_t end = name.find(' ', pos);
      if (end == std::string::npos) end = name.size();
      if (word.size() <= end - pos && name.compare(pos, word.size(), word) == 0) return static_cast<int>(i);
      pos = end + 1;
    }
  }
  return -1;
}

void game_session::attack(const std::string& target) {
  const world_data& w = engine_.data();
  // The refusals come in a fixed order: an ongoing fight, then resting, then a safe room, then no
  // matching target.
  if (fighting_ >= 0) {
    say("You are already fighting!\n");
    return prompt();
  }
  if (asleep_) {
    say("You are resting; 'wake' first.\n");
    return prompt();
  }
  if (w.rooms[room_].flags & room_safe) {
    say("A calm lies over this place; no fighting here.\n");
    return prompt();
  }
  int c = creature_in_room(target);
  if (c < 0) {
    say("You see nothing like that to attack here.\n");
    return prompt();
  }
  fighting_ = c;
  say(std::string(ansi::bright) + ansi::red + "You attack " + w.creatures[c].name + "!" + ansi::reset + "\n");
  kv("combat");
  // No walking away mid-fight: the direction buttons go dark until it ends.
  kv("dirs", "off");
  // Flushing first makes the attack text arrive before the enemy bar and sound.
  flush();
  if (style_ == output_style::rpc) {
    // The enemy bar gets health as a percentage, for example 30 of 40 hp gives 75.
    out_.enemy(w.creatures[c].name, creatures_[c].hp * 100 / w.creatures[c].max_hp);
    out_.sound("combat/start");
  }
  send_buttons();
  prompt();
}

void game_session::combat_round() {
  const world_data& w = engine_.data();
  const creature_kind& kind = w.creatures[fighting_];
  creature_state& foe = creatures_[fighting_];
  std::string text = "\n";
  const char* sound_name = "combat/miss";
  // Two chances in ten to miss.
  if (rng_() % 10 < 2) {
    text += "You miss " + kind.name + ".\n";
  } else {
    // Armed damage grows faster with level: at level 2, armed gives 14 to 18 and unarmed gives 5
    // to 9.
    int damage = (wielding_ ? 8 + 3 * level_ : 3 + level_) + static_cast<int>(rng_() % 5);
    foe.hp = std::max(0, foe.hp - damage);
    text += std::string(ansi::green) + "You hit " + kind.name + " (" + std::to_string(damage) + ")." + ansi::reset + "\n";
    sound_name = "combat/hit";
  }
  say(text);
  flush();
  if (style_ == output_style::rpc) out_.sound(sound_name);
  // A killing blow ends the round here, so the creature never strikes back.
  if (foe.hp <= 0) return creature_killed();
  if (style_ == output_style::rpc) out_.enemy(kind.name, foe.hp * 100 / kind.max_hp);

  // The creature strikes back, now and then at a companion instead.
  int damage = kind.damage > 0 ? kind.damage / 2 + static_cast<int>(rng_() % static_cast<unsigned>(kind.damage)) : 0;
  std::string name = kind.name;
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  size_t who = 0;
  // One time in four a random companion is picked; if that companion is not in the group, the blow
  // falls on the player instead. Companions share their index with the data's companions and never
  // drop below 1 hp.
  if (!companions_.empty() && rng_() % 4 == 0 && companions_[who = rng_() % companions_.size()].in_group) {
    companions_[who].hp = std::max(1, companions_[who].hp - damage);
    say(name + " bites " + w.companions[who].name + " (" + std::to_string(damage) + ").\n");
  } else if (damage > 0) {
    hp_ = std::max(0, hp_ - damage);
    say(std::string(ansi::red) + name + " hits you (" + std::to_string(damage) + ")." + ansi::reset + "\n");
  } else {
    say(name + " misses you.\n");
  }
  send_vitals(false);
  send_group(false);
  if (hp_ <= 0) return player_killed();
  prompt();
}

// Undoes what attack sent: fighting_ is cleared and the direction buttons come back.
void game_session::end_combat() {
  fighting_ = -1;
  kv("ncombat");
  kv("dirs", "on");
}

void game_session::creature_killed() {
  const creature_kind& kind = engine_.data().creatures[fighting_];
  // The creature's hp is already 0; tick counts respawn_in down and revives it when it reaches
  // zero.
  creatures_[fighting_].respawn_in = kind.respawn_seconds;
  say(std::string(ansi::bright) + ansi::red + "You have slain " + kind.name + "!" + ansi::reset + "\n");
  journal("You slew " + kind.name + ".\n");
  flush();
  if (style_ == output_style::rpc) out_.sound("combat/death");
  end_combat();
  xp_ += kind.xp;
  // xp is counted in tenths of a percent of a level, 1000 per level, so a kind.xp of 125 shows as
  // "12.5%".
  say(std::string(ansi::yellow) + "You gain " + std::to_string(kind.xp / 10) + "." + std::to_string(kind.xp % 10) +
      "% of a level in experience." + ansi::reset + "\n");
  // A loop so that a large gain can raise several levels. With 950 xp and a gain of 125, xp goes
  // to 1075, the level rises once, and 75 is carried over.
  while (xp_ >= 1000) {
    xp_ -= 1000;
    ++level_;
    max_hp_ = 80 + 20 * level_;
    max_mana_ = 40 + 10 * level_;
    hp_ = max_hp_;
    mana_ = max_mana_;
    say(std::string(ansi::bright) + ansi::yellow + "You rise to level " + std::to_string(level_) + "!" + ansi::reset +
        "\n");
    if (style_ == output_style::rpc) out_.sound("events/levelup");
    kv("config", "status_bar flash");
    journal("You rose to level " + std::to_string(level_) + ".\n");
    kv("event", "colorflash 000000 c0a000 15 000000 15");
  }
  send_xp();
  send_vitals(false);
  send_buttons();
  if (open_windows_.count("Score")) score();
  save_character();
  prompt();
}

void game_session::player_killed() {
  say(std::string("\n") + ansi::bright + ansi::red + "You have been slain!" + ansi::reset +
      "\nYou wake in the town square, sore but alive.\n");
  // The creature's health must be restored before end_combat clears fighting_, which is the only
  // record of which one it was.
  creatures_[fighting_].hp = engine_.data().creatures[fighting_].max_hp;
  end_combat();
  kv("event", "colorflash 800000 000000 30");
  // The player comes back with half of max_hp, in the start room.
  hp_ = max_hp_ / 2;
  room_ = engine_.data().start_room;
  look(-1, 2);
  send_vitals(false);
  send_sky(false);
  prompt();
}

void game_session::regenerate() {
  // Resting triples every rate. HP regrows only out of a fight: max_hp 120 gives 3 a second, or 9
  // while resting.
  int factor = asleep_ ? 3 : 1;
  if (fighting_ < 0) hp_ = std::min(max_hp_, hp_ + std::max(1, max_hp_ / 40) * factor);
  mana_ = std::min(max_mana_, mana_ + 2 * factor);
  move_ = std::min(max_move_, move_ + 3 * factor);
  const auto& kinds = engine_.data().companions;
  // Companions recover at their own fixed rates, whether or not they are in the group or the
  // player is fighting or resting.
  for (size_t i = 0; i < companions_.size(); ++i) {
    companions_[i].hp = std::min(kinds[i].hp, companions_[i].hp + std::max(1, kinds[i].hp / 40));
    companions_[i].mana = std::min(kinds[i].mana, companions_[i].mana + 1);
    companions_[i].move = std::min(kinds[i].move, companions_[i].move + 3);
  }
}

// Runs once a second. The rate counters and the line allowance are reset even for closed sessions.
// The line tokens are refilled up to line_burst.
void game_session::tick() {
  bytes_this_second_ = 0;
  lines_dropped_ = 0;
  drop_notice_sent_ = false;
  line_tokens_ = std::min(engine_.config().line_burst, line_tokens_ + engine_.config().lines_per_second);
  if (phase_ == session_phase::closed) return;
  // Counts down the delay after a wrong password; at zero the password prompt is shown again.
  // password_wait_over may close the session, so the phase is checked again afterwards.
  if (wrong_password_wait_ > 0 && --wrong_password_wait_ == 0) {
    awaiting_password_ = false;
    say(std::string("\nWrong password.\n") + ansi::yellow + "Password: " + ansi::reset);
    flush();
    password_wait_over();
    if (phase_ == session_phase::closed) return;
  }
  if (!playing()) {
    // Only seconds spent before play count toward the login timeout. Echo is turned back on before
    // closing.
    if (++seconds_connected_ >= engine_.config().login_timeout_seconds) {
      say("\nYou took too long to log in; goodbye.\n");
      flush();
      out_.echo(true);
      close("login timeout");
    }
    return;
  }
  const world_data& w = engine_.data();
  for (size_t i = 0; i < creatures_.size(); ++i) {
    // Only dead creatures that have a respawn count pending are counted down.
    if (creatures_[i].hp > 0 || creatures_[i].respawn_in <= 0) continue;
    if (--creatures_[i].respawn_in == 0) {
      creatures_[i].hp = w.creatures[i].max_hp;
      if (w.creatures[i].room == room_) {
        std::string name = w.creatures[i].name;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        notify(std::string(ansi::red) + name + " appears." + ansi::reset);
        send_buttons();
      }
    }
  }
  // The combat round runs before regenerate. If the round ends the fight, the player's HP regrows
  // in the same second.
  if (fighting_ >= 0) combat_round();
  regenerate();
  tick_spells();
  send_vitals(false);
  send_group(false);
  send_sky(false);
  flush();
}

void game_session::weather_changed(bool overcast) {
  const struct room& r = engine_.data().rooms[room_];
  // Players indoors see no weather change.
  if (r.flags & room_indoors) return;
  if (overcast) {
    notify(std::string(ansi::blue) + "Dark clouds roll in; thunder rumbles over the vale." + ansi::reset);
    if (style_ == output_style::rpc) {
      out_.sound("weather/thunder");
      out_.sound("weather/rain");
    }
    kv("event", "colorflash ffffff 000000 12");
  } else {
    notify(std::string(ansi::cyan) + "The clouds part and the rain stops." + ansi::reset);
    if (style_ == output_style::rpc) out_.sound("weather/birds");
  }
  send_sky(true);
  flush();
}

// Minutes are minutes of the day. When new_minute is below old_minute the clock has passed
// midnight, and a mark counts as crossed if it lies after old or at or before new. From 1300 to
// 370, 360 is crossed but 1260 is not. From 359 to 361, 360 is crossed.
void game_session::time_passed(int old_minute, int new_minute) {
  if (engine_.data().rooms[room_].flags & room_indoors) return;
  auto crossed = [&](int mark) {
    return old_minute < new_minute ? old_minute < mark && new_minute >= mark : old_minute < mark || new_minute >= mark;
  };
  if (crossed(360)) notify(std::string(ansi::yellow) + "The sun rises in the east." + ansi::reset);
  if (crossed(1200)) notify(std::string(ansi::magenta) + "The sun sets in the west." + ansi::reset);
  // The temple bell rings every third hour of the day, from six in the morning to nine at night.
  for (int mark = 360; mark <= 1260; mark += 180) {
    if (!crossed(mark)) continue;
    notify(std::string(ansi::yellow) + "The temple bell rings the hour." + ansi::reset);
    if (style_ == output_style::rpc) out_.sound("town/bell");
  }
}

}  // namespace world
