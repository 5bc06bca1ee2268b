// How a session talks: game text with in-band tags, typed events, and the state the client's
// widgets show (vitals, experience, sky, group, buttons), each sent only when it changed.
#include <cstdio>

#include "core/log.h"
#include "server/ansi.h"
#include "server/game_engine.h"
#include "server/game_session.h"

namespace world {

namespace ansi {

// Turns ~ codes into ANSI sequences: "~Rfoe~O" gives red, "foe", reset. "~~" gives one '~', an
// unknown code such as "~x" is kept as "~x", and a '~' at the very end stays as it is.
std::string tilde_to_ansi(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '~' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char code = text[++i];
    switch (code) {
      case 'B': out += blue; break;
      case 'C': out += cyan; break;
      case 'F': out += "\x1b[2m"; break;
      case 'G': out += green; break;
      case 'H': out += bright; break;
      case 'O': out += reset; break;
      case 'P': out += magenta; break;
      case 'R': out += red; break;
      case 'W': out += white; break;
      case 'Y': out += yellow; break;
      case '~': out += '~'; break;
      default:
        out += '~';
        out += code;
    }
  }
  return out;
}

// Doubles each '~' so player text shows literally: tilde_to_ansi(escape_tilde("a~R")) gives back
// "a~R".
std::string escape_tilde(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '~') out += '~';
  }
  return out;
}

}  // namespace ansi

// Text only queues; nothing goes out before flush(). The first text of a reply to a typed line
// gets a leading newline if it lacks one, and the inner call cannot repeat because the flag is
// already cleared. In rpc style each ';' is doubled, otherwise each '\n' becomes "\r\n".
void game_session::say(std::string_view text) {
  if (phase_ == session_phase::closed) return;
  if (reply_starts_line_ && !text.empty()) {
    reply_starts_line_ = false;
    if (text.front() != '\n') say("\n");
  }
  for (char c : text) {
    if (style_ == output_style::rpc) {
      // A lone ';' would start an in-band tag in the client's parser.
      if (c == ';') pending_text_ += ';';
    } else if (c == '\n') {
      pending_text_ += '\r';
    }
    pending_text_ += c;
  }
}

// Wraps data as ";s<name>;<data>;e<name>;" with any ';' in the data turned into ','; tag("b1",
// "Look\nlook") queues ";sb1;Look\nlook;eb1;". Non-rpc sessions get nothing.
void game_session::tag(std::string_view name, std::string_view data) {
  if (style_ != output_style::rpc || phase_ == session_phase::closed) return;
  pending_text_ += ";s";
  pending_text_ += name;
  pending_text_ += ';';
  for (char c : data) pending_text_ += c == ';' ? ',' : c;
  pending_text_ += ";e";
  pending_text_ += name;
  pending_text_ += ';';
}

// A tag with no data, queued as ";t<name>;".
void game_session::tag_empty(std::string_view name) {
  if (style_ != output_style::rpc || phase_ == session_phase::closed) return;
  pending_text_ += ";t";
  pending_text_ += name;
  pending_text_ += ';';
}

// Hands all queued text to the output in one call.
void game_session::flush() {
  if (pending_text_.empty()) return;
  out_.text(pending_text_);
  pending_text_.clear();
}

// Flushing first keeps a typed event behind the text queued before it.
void game_session::kv(std::string_view key, std::string_view value, int number) {
  if (style_ != output_style::rpc || phase_ == session_phase::closed) return;
  flush();
  out_.kv(key, value, number);
}

// Builds, for example, "<100/100hp 50/50m 100/100mv>" in green; sessions not playing get no
// prompt.
void game_session::prompt() {
  if (!playing()) return;
  char text[160];
  std::snprintf(text, sizeof text, "\n%s<%d/%dhp %d/%dm %d/%dmv>%s ", ansi::green, hp_, max_hp_, mana_, max_mana_,
                move_, max_move_, ansi::reset);
  say(text);
}

// Compares the six values with the last ones sent, and force sends anyway. sent_vitals_ changes
// only when something is actually sent, so a non-rpc or closed session never records a send.
void game_session::send_vitals(bool force) {
  int now[6] = {hp_, max_hp_, mana_, max_mana_, move_, max_move_};
  bool changed = force;
  for (int i = 0; i < 6; ++i)
    if (now[i] != sent_vitals_[i]) changed = true;
  if (!changed || style_ != output_style::rpc || phase_ == session_phase::closed) return;
  for (int i = 0; i < 6; ++i) sent_vitals_[i] = now[i];
  flush();
  out_.vitals(hp_, max_hp_, mana_, max_mana_, move_, max_move_);
}

void game_session::send_xp() {
  // The level in thousandths, then the part of it earned since this login: the bar shows the
  // second as a lighter band inside the first. A new level starts the band again.
  if (xp_baseline_ < 0 || xp_ < xp_baseline_) xp_baseline_ = xp_baseline_ < 0 ? xp_ : 0;
  std::string figures = std::to_string(xp_);
  const int earned = xp_ - xp_baseline_;
  // With baseline 400 and xp 650 the tag carries "650 250"; with nothing earned yet, or all of it
  // earned since baseline 0, it is just "650".
  if (earned > 0 && earned < xp_) figures += ' ' + std::to_string(earned);
  tag("xpp", figures);
}

void game_session::send_sky(bool force) {
  const struct room& r = engine_.data().rooms[room_];
  // Covered rooms count as not outdoors but keep the sky visible; indoor rooms clear both.
  int outdoors = (r.flags & (room_indoors | room_covered)) ? 0 : 1;
  int visible = (r.flags & room_indoors) ? 0 : 1;
  int overcast = engine_.overcast() ? 1 : 0;
  int minute = engine_.time_of_day();
  // Dividing by 5 means the clock alone forces a resend only when it crosses a five-minute step:
  // minutes 62 and 64 compare equal.
  int now[4] = {outdoors, visible, overcast, minute / 5};
  bool changed = force;
  for (int i = 0; i < 4; ++i)
    if (now[i] != sent_sky_[i]) changed = true;
  if (!changed || style_ != output_style::rpc || phase_ == session_phase::closed) return;
  for (int i = 0; i < 4; ++i) sent_sky_[i] = now[i];
  flush();
  out_.sky(outdoors, visible, overcast, minute, engine_.printed_time());
}

void game_session::send_group(bool force) {
  // One line per member, "hp maxhp mana maxmana move maxmove name", the player first and then each
  // grouped companion with maxima from its kind; a short_row name shows as -name-. Resent only
  // when the text differs or force is set.
  const auto& kinds = engine_.data().companions;
  std::string lines = std::to_string(hp_) + ' ' + std::to_string(max_hp_) + ' ' + std::to_string(mana_) + ' ' +
                      std::to_string(max_mana_) + ' ' + std::to_string(move_) + ' ' + std::to_string(max_move_) + ' ' +
                      name_ + '\n';
  for (size_t i = 0; i < kinds.size() && i < companions_.size(); ++i) {
    const companion_state& c = companions_[i];
    if (!c.in_group) continue;
    lines += std::to_string(c.hp) + ' ' + std::to_string(kinds[i].hp) + ' ' + std::to_string(c.mana) + ' ' +
             std::to_string(kinds[i].mana) + ' ' + std::to_string(c.move) + ' ' + std::to_string(kinds[i].move) + ' ' +
             (kinds[i].short_row ? "-" + kinds[i].name + "-" : kinds[i].name) + '\n';
  }
  if (!force && lines == sent_group_) return;
  sent_group_ = lines;
  tag("group", lines);
}

// Builds the twelve hint buttons as "label\ncommand": b7 and b10 stay empty, b4 appears only with
// a probe command, b5 attacks the first living creature in the room, and b6 works the first exit
// that has a door.
void game_session::send_buttons() {
  const world_data& w = engine_.data();
  std::string wanted[12];
  wanted[0] = "Look\nlook";
  wanted[1] = "Score\nscore";
  wanted[2] = "Who\nwho";
  if (!engine_.config().probe_command.empty()) wanted[3] = "Probe\n" + engine_.config().probe_command;
  if (fighting_ >= 0) {
    wanted[4] = "Flee\nflee";
  } else {
    for (size_t i = 0; i < w.creatures.size(); ++i)
      if (w.creatures[i].room == room_ && creatures_[i].hp > 0) {
        wanted[4] = "Attack " + w.creatures[i].id + "\nkill " + w.creatures[i].id;
        break;
      }
  }
  const struct room& r = w.rooms[room_];
  for (int d = 0; d < direction_count; ++d) {
    if (r.exits[d].door_name.empty()) continue;
    bool open = door_is_open(doors_, room_, d);
    wanted[5] = std::string(open ? "Close " : "Open ") + r.exits[d].door_name + '\n' + (open ? "close " : "open ") +
                direction_of(d).name;
    break;
  }
  wanted[7] = asleep_ ? "Wake\nwake" : "Rest\nrest";
  wanted[8] = "Heal\ncast heal";
  wanted[10] = "Recall\nrecall";
  wanted[11] = "Quit\nquit";
  bool new_hint = false;
  for (int i = 0; i < 12; ++i) {
    // Only changed buttons are tagged; a button that becomes empty sends its tag with empty data.
    if (wanted[i] == sent_buttons_[i]) continue;
    // A situational button (a creature, a door) appearing where there was none is a new hint:
    // the client flashes the column.
    if ((i == 4 || i == 5) && sent_buttons_[i].empty() && !wanted[i].empty()) new_hint = true;
    sent_buttons_[i] = wanted[i];
    tag("b" + std::to_string(i + 1), wanted[i]);
  }
  if (new_hint) kv("config", "hint_buttons flash");
  send_fkeys();
}

// The first flag is 1 when no weapon is wielded; the last three show whether each combat spell
// still has seconds left.
void game_session::send_icons() {
  if (style_ != output_style::rpc || phase_ == session_phase::closed) return;
  flush();
  out_.icons(wielding_ ? 0 : 1, asleep_ ? 1 : 0, spell_seconds_[0] > 0 ? 1 : 0, spell_seconds_[1] > 0 ? 1 : 0,
             spell_seconds_[2] > 0 ? 1 : 0);
}

void game_session::send_terrain_table() {
  if (style_ != output_style::rpc) return;
  std::vector<terrain_colours> table;
  // The second colour of each entry is always 0.
  for (const auto& t : engine_.data().terrains) table.push_back({t.base_colour, 0, t.second_colour, t.third_colour});
  flush();
  out_.terrain_metadata(table);
}

void game_session::send_popups() {
  if (style_ != output_style::rpc) return;
  flush();
  out_.popup_create("Score", "Character Score", 44, 14, "score", "");
  out_.popup_create("Who", "Who Is Playing", 40, 10, "who", "noscroll");
  out_.popup_create("Journal", "Adventurer's Journal", 60, 12, "", "nowrap menuonly");
  if (!engine_.config().probe_command.empty())
    out_.popup_create("Probe", "Probe", 30, 6, engine_.config().probe_command, "");
}

// Text is diverted into the window only in rpc style and when the window is in open_windows_;
// otherwise it goes to the main text.
void game_session::show_in_popup(const std::string& window, const std::string& text) {
  if (style_ == output_style::rpc && open_windows_.count(window)) {
    tag("divert", window);
    say(text);
    tag_empty("undivert");
  } else {
    say(text);
  }
}

// Queued text is flushed before the phase changes, because say(), tag() and kv() do nothing once
// closed; a second call does nothing at all.
void game_session::close(const std::string& reason) {
  if (phase_ == session_phase::closed) return;
  if (debug_level > 1)
    log_printf("game_session::close() - %s: %s\n", name_.empty() ? "(no name)" : name_.c_str(), reason.c_str());
  flush();
  phase_ = session_phase::closed;
  out_.close_connection();
}

}  // namespace world
