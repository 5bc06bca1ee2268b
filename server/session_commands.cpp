// The game commands of a logged-in player, including the lines the client sends by itself
// (the status report, popup open and close, version, logoff and the function keys).
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/log.h"
#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"
#include "server/session_chronicle.h"

namespace world {

namespace {

std::string lower(std::string text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only the first word is lowercased; rest keeps its case with its leading spaces dropped. "Say  Hi
// there" gives "say" and "Hi there". A line that starts with a space gives an empty first word.
void split_first(const std::string& line, std::string& first, std::string& rest) {
  size_t space = line.find(' ');
  first = lower(line.substr(0, space));
  size_t start = space == std::string::npos ? std::string::npos : line.find_first_not_of(' ', space);
  rest = start == std::string::npos ? std::string() : line.substr(start);
}

}  // namespace

void game_session::command(const std::string& line) {
  std::string word, rest;
  split_first(line, word, rest);
  // Status reports are left out of this trace.
  if (debug_level > 2 && word != "tvkstatus") log_printf("game_session::command() - %s: '%s'\n", name_.c_str(), word.c_str());

  // Dispatch order matters. Client-sent lines are handled first, then the player's commands. Each
  // branch ends by prompting, either itself or through the method it calls.
  if (word.empty()) return prompt();
  // The apostrophe shortcut passes the rest of the raw line, case and spacing kept: "'Hello all"
  // says "Hello all". A lone "'" falls through to "Huh?".
  if (word[0] == '\'' && word.size() > 1) return say_to_room(line.substr(1));
  // The whole line is passed, because status_report checks fixed offsets from its start.
  if (word == "tvkstatus") return status_report(line);
  if (word == "tvkwindow") return window_command(rest);
  if (word == "quit") {
    std::string option = lower(rest);
    // "quit -check" only explains, "quit -f" leaves even mid-fight, and any other option is a
    // plain quit.
    if (option == "-check") {
      say(fighting_ >= 0 ? "You are in the middle of a fight! Type 'quit -f' to leave anyway.\n"
                         : "To leave safely, type 'quit': your character will be saved.\n");
      return prompt();
    }
    return log_off(option == "-f");
  }
  if (word == "version") {
    if (lower(rest) == "-server") {
      say(std::string(ansi::cyan) + "Brindlemark demo server version " + engine_.config().version + ansi::reset + "\n");
      return prompt();
    }
    say("Try 'version -server'.\n");
    return prompt();
  }
  // Exactly "f" and two digits: "f07" is key 7 and "f12" is key 12; "f7" is not matched.
  if (word.size() == 3 && word[0] == 'f' && std::isdigit(static_cast<unsigned char>(word[1])) &&
      std::isdigit(static_cast<unsigned char>(word[2])))
    return function_key((word[1] - '0') * 10 + (word[2] - '0'));
  if (word == "scan") return scan(lower(rest));

  int dir = parse_direction(word);
  if (dir >= 0) return move(dir);
  if (word == "out") {
    // A negative out_direction means the room has no way out of this kind.
    int out_dir = engine_.data().rooms[room_].out_direction;
    if (out_dir < 0) {
      say("You are not inside anything you can leave that way.\n");
      return prompt();
    }
    return move(out_dir);
  }
  if (word == "look" || word == "l") {
    look(-1, 0);
    return prompt();
  }
  if (word == "open" || word == "close") return door_command(word, lower(rest));
  if (word == "kill" || word == "k" || word == "attack" || word == "hit") return attack(lower(rest));
  if (word == "flee") {
    if (fighting_ < 0) {
      say("You are not fighting anything.\n");
    } else {
      say(std::string(ansi::yellow) + "You break off the fight and back away." + ansi::reset + "\n");
      // Fleeing restores the creature to full health, so the fight cannot be resumed against a
      // wounded foe.
      creatures_[fighting_].hp = engine_.data().creatures[fighting_].max_hp;
      end_combat();
      send_buttons();
    }
    return prompt();
  }
  if (word == "score" || word == "sc") {
    score();
    return prompt();
  }
  if (word == "who") {
    who();
    return prompt();
  }
  if (word == "help" || word == "h" || word == "?") {
    game_help();
    return prompt();
  }
  if (word == "say") return say_to_room(rest);
  // chronicle_command sends its lines through notify, which prompts, so nothing more is done here.
  if (chronicle_command(*this, word, rest)) return;
  if (word == "gossip" || word == "chat") return gossip(rest);
  if (word == "recall") return recall();
  // The group listing below runs only for words that group_command turns down.
  if (group_command(word, rest)) return;
  if (word == "map") return map_command(lower(rest));
  if (word == "time") {
    say("It is " + engine_.printed_time() + (engine_.overcast() ? ", under a grey sky.\n" : ".\n"));
    return prompt();
  }
  if (word == "weather") {
    say(engine_.overcast() ? "Heavy clouds hang over the vale.\n" : "The sky is clear.\n");
    return prompt();
  }
  if (word == "group") {
    say(std::string(ansi::cyan) + "Your group:" + ansi::reset + "\n");
    // Each row is cut at 127 characters by snprintf.
    char row[128];
    std::snprintf(row, sizeof row, "  %-12s %4d/%-4d hp %4d/%-4d m %4d/%-4d mv\n", name_.c_str(), hp_, max_hp_, mana_,
                  max_mana_, move_, max_move_);
    say(row);
    const auto& kinds = engine_.data().companions;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (!companions_[i].in_group) continue;
      std::snprintf(row, sizeof row, "  %-12s %4d/%-4d hp %4d/%-4d m %4d/%-4d mv\n", kinds[i].name.c_str(),
                    companions_[i].hp, kinds[i].hp, companions_[i].mana, kinds[i].mana, companions_[i].move,
                    kinds[i].move);
      say(row);
    }
    send_group(true);
    return prompt();
  }
  if (word == "cast") {
    std::string spell = lower(rest);
    // Combat spells are tried first; only then does heal, which also accepts "'heal'", cost 15
    // mana for up to 30 HP. At 95 of 100 HP it gives just 5.
    if (cast_combat_spell(spell)) return prompt();
    if (spell != "heal" && spell != "'heal'") {
      say("You know these spells: heal, burning hands, shocking grasp, sickening touch.\n");
    } else if (mana_ < 15) {
      say("You are too drained to cast.\n");
    } else {
      mana_ -= 15;
      hp_ = std::min(max_hp_, hp_ + 30);
      say(std::string(ansi::bright) + ansi::cyan + "A warm light closes your wounds." + ansi::reset + "\n");
      flush();
      if (style_ == output_style::rpc) out_.sound("magic/heal");
      send_vitals(false);
      send_group(false);
    }
    return prompt();
  }
  if (word == "rest" || word == "sleep") {
    if (fighting_ >= 0) {
      say("Not while you are fighting!\n");
    } else if (!asleep_) {
      asleep_ = true;
      say("You lie down and rest.\n");
      send_icons();
      send_buttons();
    } else {
      say("You are already resting.\n");
    }
    return prompt();
  }
  if (word == "wake" || word == "stand") {
    if (asleep_) {
      asleep_ = false;
      say("You get back on your feet.\n");
      send_icons();
      send_buttons();
    } else {
      say("You are already awake.\n");
    }
    return prompt();
  }
  if (word == "wield" || word == "remove") {
    // There is no item check: this only switches wielding_, which picks the armed damage formula
    // in combat_round.
    wielding_ = word == "wield";
    say(wielding_ ? "You grip your short sword.\n" : "You put your sword away.\n");
    send_icons();
    return prompt();
  }
  if (word == "save") {
    save_character();
    say("Your character has been saved.\n");
    return prompt();
  }
  say("Huh? (Type 'help' for the commands.)\n");
  prompt();
}

void game_session::function_key(int number) {
  // The key's bound text runs through command like typed input, so it is dispatched and prompted
  // the same way.
  std::string key_command = fkey_command(number);
  if (key_command.empty()) {
    say("That key does nothing here.\n");
    return prompt();
  }
  command(key_command);
}

void game_session::look(int slide_direction, int flash) {
  const world_data& w = engine_.data();
  const struct room& r = w.rooms[room_];
  // The area name is sent only when it differs from the last one sent.
  if (r.area != sent_area_) {
    sent_area_ = r.area;
    kv("areaname", w.areas[r.area]);
  }
  tag("map", build_map_text(w, room_, doors_, slide_direction, flash));
  kv("dirs", {}, exit_mask(w, room_));
  std::string text = std::string("\n") + ansi::bright + ansi::cyan + r.title + ansi::reset + "\n";
  for (const auto& line : r.description) text += line + "\n";
  text += std::string(ansi::green) + "Exits:";
  bool any = false;
  for (int d = 0; d < direction_count; ++d) {
    if (r.exits[d].target < 0) continue;
    any = true;
    text += ' ';
    // An exit with a closed door is shown in brackets, as "[north]".
    bool closed = !r.exits[d].door_name.empty() && !door_is_open(doors_, room_, d);
    text += closed ? "[" + std::string(direction_of(d).name) + "]" : direction_of(d).name;
  }
  if (!any) text += " none";
  text += std::string(ansi::reset) + "\n";
  for (size_t i = 0; i < w.creatures.size(); ++i)
    if (w.creatures[i].room == room_ && creatures_[i].hp > 0) {
      std::string name = w.creatures[i].name;
      name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      text += std::string(ansi::red) + name + " is here." + ansi::reset + "\n";
    }
  for (const game_session* other : engine_.sessions())
    if (other != this && other->playing() && other->room_ == room_)
      text += std::string(ansi::yellow) + other->name_ + " is standing here." + ansi::reset + "\n";
  say(text);
  send_buttons();
}

void game_session::move(int dir) {
  const world_data& w = engine_.data();
  const struct room& from = w.rooms[room_];
  // walkfail is sent only for directions below 8.
  auto blocked = [&](const std::string& why) {
    say(why + "\n");
    if (dir < 8) kv("walkfail", {}, dir);
    prompt();
  };
  if (asleep_) {
    say("You are resting; 'wake' first.\n");
    return prompt();
  }
  if (fighting_ >= 0) {
    say("You are fighting! 'flee' first.\n");
    return prompt();
  }
  const room_exit& e = from.exits[dir];
  if (e.target < 0) return blocked("Alas, you cannot go that way.");
  if (!e.door_name.empty() && !door_is_open(doors_, room_, dir)) return blocked("The " + e.door_name + " is closed.");
  // The cost comes from the destination room's terrain. Group companions lose the same amount,
  // down to 0, but their moves never block the walk.
  int cost = w.terrains[w.rooms[e.target].terrain].move_cost;
  if (move_ < cost) return blocked("You are too exhausted to go on.");
  move_ -= cost;
  for (auto& c : companions_)
    if (c.in_group) c.move = std::max(0, c.move - cost);
  // The old room is kept so players there can be told who left and which way.
  int from_room = room_;
  room_ = e.target;
  if (style_ == output_style::rpc) out_.sound("movement/footstep");
  for (game_session* other : engine_.sessions()) {
    if (other == this || !other->playing()) continue;
    if (other->room_ == from_room)
      other->notify(name_ + " leaves " + direction_of(dir).name + ".");
    else if (other->room_ == room_)
      other->notify(name_ + " arrives.");
  }
  look(dir < 8 ? dir : -1, 0);
  send_vitals(false);
  send_sky(false);
  send_group(false);
  prompt();
}

void game_session::door_command(const std::string& verb, const std::string& what) {
  const struct room& r = engine_.data().rooms[room_];
  // If what is not a direction, the first exit in order with a door is chosen when what is empty
  // or "door", or when the door's lowercased name contains what. "gate" finds an "iron gate".
  int dir = parse_direction(what);
  if (dir < 0) {
    for (int d = 0; d < direction_count && dir < 0; ++d)
      if (!r.exits[d].door_name.empty() &&
          (what.empty() || what == "door" || lower(r.exits[d].door_name).find(what) != std::string::npos))
        dir = d;
  }
  if (dir < 0 || r.exits[dir].door_name.empty()) {
    say("You see no door there.\n");
    return prompt();
  }
  bool open = verb == "open";
  // Asking for the state the door already has only reports it.
  if (door_is_open(doors_, room_, dir) == open) {
    say("The " + r.exits[dir].door_name + " is already " + (open ? "open" : "closed") + ".\n");
    return prompt();
  }
  set_door(engine_.data(), doors_, room_, dir, open);
  say("You " + verb + " the " + r.exits[dir].door_name + ".\n");
  flush();
  if (style_ == output_style::rpc) out_.sound(open ? "doors/open" : "doors/close");
  tag("map", build_map_text(engine_.data(), room_, doors_, -1, 0));
  send_buttons();
  prompt();
}

void game_session::score() {
  char text[512];
  // xp_ is in tenths of a percent here too: 375 prints as "37.5%". Text beyond 511 characters is
  // cut.
  std::snprintf(text, sizeof text,
                "%s%s%s%s, level %d adventurer\n"
                "Health %d/%d  Mana %d/%d  Moves %d/%d\n"
                "Experience: %d.%d%% of the way to level %d\n"
                "%s\n",
                ansi::bright, ansi::yellow, name_.c_str(), ansi::reset, level_, hp_, max_hp_, mana_, max_mana_, move_,
                max_move_, xp_ / 10, xp_ % 10, level_ + 1,
                wielding_ ? "You wield a short sword." : "You are not wielding anything.");
  show_in_popup("Score", text);
}

void game_session::who() {
  std::string text = std::string(ansi::cyan) + "Players in " + engine_.data().title + ":" + ansi::reset + "\n";
  int count = 0;
  for (const game_session* s : engine_.sessions())
    if (s->playing()) {
      text += "  " + s->name_ + " (level " + std::to_string(s->level_) + ")\n";
      ++count;
    }
  text += std::to_string(count) + (count == 1 ? " player.\n" : " players.\n");
  show_in_popup("Who", text);
}

void game_session::players_changed() {
  // Refreshes the Who list only for rpc clients that have it open.
  if (!playing() || style_ != output_style::rpc || !open_windows_.count("Who")) return;
  who();
  flush();
}

void game_session::game_help() {
  say(std::string(ansi::bright) + ansi::white + "Commands" + ansi::reset +
      "\n  north south east west ne nw se sw up down out  - walk (or the keypad and buttons)"
      "\n  look, score, who, group, time, weather"
      "\n  invite <companion>, dismiss <companion> - who walks in your group"
      "\n  open <door>, close <door>"
      "\n  kill <creature>, flee, cast heal, rest, wake, wield, remove"
      "\n  cast burning hands, cast shocking grasp, cast sickening touch - combat spells"
      "\n  say <words>, gossip <words>"
      "\n  map - point out the map; map on, map off - show or hide it"
      "\n  recall - back to the town square; quit - log off and save\n");
}

void game_session::window_command(const std::string& args) {
  std::string verb, window;
  split_first(args, verb, window);
  // The verb is lowercased by split_first but the window name is not, so "score" is refused while
  // "Score" is accepted.
  if ((verb != "open" && verb != "close") || (window != "Score" && window != "Who" && window != "Journal")) {
    if (debug_level > 1) log_printf("Warning in game_session::window_command(), bad request.\n");
    return;
  }
  // Content follows with the window's own command, sent by the client right after "open".
  if (verb == "open")
    open_windows_.insert(window);
  else
    open_windows_.erase(window);
}

void game_session::status_report(const std::string& line) {
  // "tvkstatus " + 19 setting digits + " %2d %2d %2d"; anything else is not a report.
  bool ok = line.size() >= 10 + 19 + 9 && line.size() <= 64;
  for (size_t i = 10; ok && i < 29; ++i) ok = std::isdigit(static_cast<unsigned char>(line[i]));
  int a = 0, b = 0, c = 0;
  char tail = 0;
  // tail catches any character after the third number. sscanf then returns 4, so a report with
  // anything after its third number, even a space, is rejected.
  if (ok) ok = std::sscanf(line.c_str() + 29, " %d %d %d%c", &a, &b, &c, &tail) == 3;
  if (!ok) {
    if (debug_level > 1) log_printf("Warning in game_session::status_report(), malformed report ignored.\n");
    return;
  }
  // The whole report line is kept, prefix included.
  client_status_ = line;
  if (debug_level > 1) log_printf("game_session::status_report() - %s: %s\n", name_.c_str(), line.c_str() + 10);
}

void game_session::say_to_room(const std::string& text) {
  if (text.empty()) {
    say("Say what?\n");
    return prompt();
  }
  say(std::string(ansi::yellow) + "You say, '" + text + "'" + ansi::reset + "\n");
  for (game_session* other : engine_.sessions())
    if (other != this && other->playing() && other->room_ == room_)
      other->notify(std::string(ansi::yellow) + name_ + " says, '" + text + "'" + ansi::reset);
  prompt();
}

void game_session::gossip(const std::string& text) {
  if (text.empty()) {
    say("Gossip what?\n");
    return prompt();
  }
  // The engine sends it to everyone, this player included.
  flush();
  // Only the player's own text goes through escape_tilde; the surrounding ~ codes stay as written.
  engine_.broadcast_channel("gossip", "~C[gossip] ~Y" + name_ + "~W: " + ansi::escape_tilde(text) + "~O");
  prompt();
}

void game_session::recall() {
  if (asleep_) {
    say("You are resting; 'wake' first.\n");
    return prompt();
  }
  if (fighting_ >= 0) {
    say(std::string(ansi::yellow) + "You pray for rescue and vanish from the fight!" + ansi::reset + "\n");
    // Recalling mid-fight ends it and restores the creature to full health, as flee does.
    creatures_[fighting_].hp = engine_.data().creatures[fighting_].max_hp;
    end_combat();
  }
  room_ = engine_.data().start_room;
  say(std::string(ansi::magenta) + "The world blurs around you..." + ansi::reset + "\n");
  flush();
  if (style_ == output_style::rpc) out_.sound("magic/recall");
  look(-1, 2);
  send_sky(false);
  prompt();
}

void game_session::notify(const std::string& text) {
  // Does nothing before or after play. The leading newline breaks the player's current prompt
  // line, and the prompt is then printed again.
  if (!playing()) return;
  say("\n" + text + "\n");
  prompt();
  flush();
}

void game_session::channel_message(const std::string& channel, const std::string& message) {
  if (!playing()) return;
  // rpc clients get the raw message on its channel; text clients get the ~ codes turned into ANSI,
  // followed by a reset.
  if (style_ == output_style::rpc) {
    flush();
    out_.channel(channel, message);
  } else {
    say("\n" + ansi::tilde_to_ansi(message) + ansi::reset + "\n");
    flush();
  }
}

}  // namespace world
