/*
 * Generates random, malformed and oversized input for soak runs: RPC messages on ten services
 * through next_rpc_item, and raw text-port chunks through next_text_chunk. All randomness comes
 * from random_ and pick. Builders such as game_text, telnet_commands, escape_garbage, group_list
 * and map_text compose the bodies, and tag wraps them in start and end markers. Each produced item
 * bumps a named counter in counts_, so a run can report how often each kind went out.
 * channel_serial_ and popup_serial_ grow across calls, so later items can refer to names made
 * earlier.
 */
#include "tests/soak/hostile_feed.h"

#include <climits>

#include "krel_mud/client_interface/tavik_rpc_messages.pb.h"
#include "krel_mud/client_interface/vmo_rpc_base.pb.h"
#include "krel_mud/client_interface/vmo_rpc_socket_generic.pb.h"

namespace {

constexpr char iac = char(255);

// Converts the typed unique_ptr into the packet's message member; ownership moves into the
// returned packet.
template <typename Message>
hostile_packet packet(const char* name, std::unique_ptr<Message> message) {
  return hostile_packet{name, std::move(message)};
}

}  // namespace

// The linear search keeps kinds in first-seen order, and a new kind is appended with count 1.
void hostile_feed::count(const std::string& kind) {
  for (auto& entry : counts_) {
    if (entry.first == kind) {
      ++entry.second;
      return;
    }
  }
  counts_.emplace_back(kind, 1);
}

// Returns a copy, so the caller's list does not change as the feed keeps counting.
std::vector<std::pair<std::string, long>> hostile_feed::counts() const { return counts_; }

// When pick(3) is 0, a raw random_ draw is cast to int32_t. Otherwise the value is a boundary or
// small value from the table, such as INT_MIN, 0 or INT_MAX.
int32_t hostile_feed::extreme_int() {
  static const int32_t values[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 7, 100, 1000000, INT_MAX - 1, INT_MAX};
  if (pick(3) == 0) return int32_t(random_());
  return values[pick(int(sizeof values / sizeof values[0]))];
}

// Each byte keeps the low eight bits of one random_ draw, so NUL and 0xff can both appear.
std::string hostile_feed::random_bytes(size_t n) {
  std::string out(n, '\0');
  for (char& c : out) c = char(random_() & 0xff);
  return out;
}

// Each character is a control byte when pick(20) is 0, a byte from 32 upward when it is 1, and
// otherwise a lowercase letter.
std::string hostile_feed::random_word(size_t max_length) {
  size_t n = size_t(pick(int(max_length) + 1));
  std::string out(n, 'a');
  for (char& c : out) {
    int kind = pick(20);
    c = kind == 0 ? char(1 + pick(31)) : kind == 1 ? char(32 + pick(96)) : char('a' + pick(26));
  }
  return out;
}

// For example, tag("map", "x") gives ";smap;x;emap;".
std::string hostile_feed::tag(const std::string& name, const std::string& data) {
  return ";s" + name + ";" + data + ";e" + name + ";";
}

std::string hostile_feed::telnet_commands() {
  std::string out;
  // The loop runs down to 0 inclusive, so it emits pick(40) + 1 commands.
  for (int i = pick(40); i >= 0; --i) {
    switch (pick(6)) {
      case 0: out += {iac, char(251 + pick(4)), char(pick(256))}; break;  // WILL/WONT/DO/DONT any option
      case 1: out += {iac, char(251 + pick(2)), char(1)}; break;          // echo off and on again
      // Puts pick(200) random bytes between two IAC-led markers.
      case 2: out += std::string{iac, char(250)} + random_bytes(size_t(pick(200))) + std::string{iac, char(240)}; break;
      // A doubled IAC, the escaped form of a literal 255 byte.
      case 3: out += {iac, iac}; break;
      case 4: out += {iac, char(pick(256))}; break;
      default: out += iac; break;  // a lone IAC at the end of a chunk
    }
  }
  return out;
}

// Each sequence is ESC [, an optional extreme number that may be negative, pick(4) more
// parameters, and a final byte that is m or any byte from 0x20 upward. A short run of raw bytes
// sometimes follows.
std::string hostile_feed::escape_garbage() {
  std::string out;
  for (int i = pick(30); i >= 0; --i) {
    out += "\x1b[";
    if (pick(2)) out += std::to_string(extreme_int());
    for (int k = pick(4); k > 0; --k) out += ";" + std::to_string(pick(200));
    out += char(pick(2) ? 'm' : 0x20 + pick(96));
    if (pick(4) == 0) out += random_bytes(size_t(pick(8)));
  }
  return out;
}

// Appends colour-coded words until the size reaches bytes, so the result can overshoot by one
// word; bytes 0 gives an empty string.
std::string hostile_feed::game_text(size_t bytes) {
  std::string out;
  while (out.size() < bytes) {
    out += "\x1b[3" + std::to_string(pick(8)) + "m" + random_word(12) + ' ';
    if (pick(12) == 0) out += "\r\n";
  }
  return out;
}

std::string hostile_feed::group_list() {
  std::string out;
  // When pick(5) is 0 the list has 700 members; otherwise it has pick(300).
  int members = pick(5) == 0 ? 700 : pick(300);
  for (int i = 0; i < members; ++i) {
    // C++ remainder keeps the sign, so each of the six numbers lies between -99999 and 99999.
    for (int k = 0; k < 6; ++k) out += std::to_string(extreme_int() % 100000) + ' ';
    out += (pick(3) == 0 ? "-" : "") + random_word(20) + "\n";
  }
  return out;
}

// Usually under 600 characters, but when pick(4) is 0 it can run to nearly 16000.
std::string hostile_feed::map_text() {
  size_t length = size_t(pick(4) == 0 ? pick(16000) : pick(600));
  static const char cells[] = "0123456789ABCDEF@#.-|+ \n";
  std::string out;
  // sizeof counts the array's terminating NUL, hence the - 1. When pick(50) is 0, a raw byte
  // replaces the map cell.
  for (size_t i = 0; i < length; ++i) out += pick(50) ? cells[pick(int(sizeof cells) - 1)] : char(pick(256));
  return out;
}

// pick(22) chooses among 21 explicit cases and the default, which sends plain game text. The text
// and kv lambdas count the kind and wrap a body into a text_block or generic_kv_event packet.
hostile_packet hostile_feed::next_rpc_item() {
  auto text = [this](std::string body, const char* kind) {
    count(kind);
    auto m = std::make_unique<krel_client_rpc::text_block>();
    m->set_text(std::move(body));
    return packet("text_block", std::move(m));
  };
  auto kv = [this](std::string key, std::string value, int32_t number) {
    // Counted by the key's first 12 characters.
    count("kv " + key.substr(0, 12));
    auto m = std::make_unique<krel_client_rpc::generic_kv_event>();
    m->set_key(std::move(key));
    m->set_kvalue(std::move(value));
    m->set_int_value(number);
    return packet("kvp", std::move(m));
  };
  switch (pick(22)) {
    case 0:
    case 1: {
      count("channel message");
      auto m = std::make_unique<krel_client_rpc::channel_send_data>();
      // Mostly new names: thousands of channels over a soak.
      std::string name = pick(4) ? "ch" + std::to_string(channel_serial_++) : random_word(80);
      m->set_channel_name(name);
      // When pick(20) is 0 the message is more than 100000 bytes long.
      m->set_sent_message(pick(20) == 0 ? std::string(100000, '~') + random_bytes(2000) : "~" + random_word(3) + random_word(200));
      return packet("channelsend", std::move(m));
    }
    case 2: {
      count("popup definition");
      auto m = std::make_unique<tavik_rpc::popup_window>();
      m->set_name(pick(5) ? "pop" + std::to_string(popup_serial_++) : random_word(150));
      m->set_display_name(random_word(pick(10) ? 40 : 2000));
      m->set_width(extreme_int());
      m->set_height(extreme_int());
      m->set_command(random_word(pick(10) ? 30 : 1000));
      static const char* options[] = {"noscroll", "nowrap", "menuonly", "bogus", ""};
      m->set_options(std::string(options[pick(5)]) + " " + options[pick(5)] + " " + random_word(20));
      return packet("popup_window_create", std::move(m));
    }
    case 3: {
      // pick(popup_serial_ + 1) can return popup_serial_ itself, a name that case 2 has not yet
      // defined.
      std::string name = pick(2) ? "pop" + std::to_string(pick(int(popup_serial_) + 1)) : random_word(30);
      bool divert = pick(2);
      // The closer, ;tundivert; or ;tunappend;, matches the opener.
      return text(tag(divert ? "divert" : "append", name) + game_text(size_t(pick(3000))) +
                      ";t" + (divert ? "undivert" : "unappend") + ";",
                  "divert or append");
    }
    case 4: {
      static const char* names[] = {"b", "bf"};
      // Button numbers are mostly 1 to 14, otherwise an extreme int, and a trailing t is sometimes
      // added to the name.
      std::string number = pick(3) ? std::to_string(1 + pick(14)) : std::to_string(extreme_int());
      std::string name = std::string(names[pick(2)]) + number + (pick(4) == 0 ? "t" : "");
      return text(tag(name, random_word(pick(8) ? 30 : 600) + "\n" + random_word(pick(8) ? 30 : 600) + "\n"),
                  "button tag");
    }
    case 5: return text(tag("group", group_list()), "group list");
    case 6: return text(tag("map", map_text()), "map text");
    case 7: return text(tag("sound", pick(3) ? "nosuch" + std::to_string(random_() % 100000) : random_word(300)),
                        "sound tag");
    case 8: {
      count("sound packet");
      auto m = std::make_unique<krel_client_rpc::audio_playout_data>();
      static const char* odd[] = {"../../../etc/passwd", "/etc/passwd", "a/../../b", "", "thunder"};
      m->set_short_clip_filename(pick(2) ? std::string(odd[pick(5)]) : "missing" + std::to_string(random_() % 100000));
      return packet("sound", std::move(m));
    }
    case 9: {
      static const char* keys[] = {"dirs", "walkfail", "areaname", "combat", "ncombat", "bclear", "event",
                                   "uuid", "nosuchkey", ""};
      std::string key = keys[pick(10)];
      // When pick(10) is 0 the value is 1 << 20 = 1048576 bytes: random_word gets length 0 and the
      // rest is a run of 'v'.
      size_t length = pick(10) == 0 ? size_t(1 << 20) : size_t(pick(200));
      return kv(key, random_word(length > 200 ? 0 : length) + std::string(length > 200 ? length : 0, 'v'), extreme_int());
    }
    case 10: {
      static const char* commands[] = {"automap", "hint_buttons", "fkey_buttons", "status_bar", "popup_buttons",
                                       "direction_buttons", "exp_bar", "nosuch"};
      static const char* actions[] = {"enable", "disable", "toggle", "bogus", ""};
      // The commands and actions include unknown names and an empty action.
      return kv("config", std::string(commands[pick(8)]) + " " + actions[pick(5)], 0);
    }
    case 11: {
      std::string value = "colorflash " + random_word(6) + " " + random_word(6) + " " + std::to_string(extreme_int());
      // "colorflash" is followed by two words and a number, then pick(6) more word-number pairs.
      for (int i = pick(6); i > 0; --i) value += " " + random_word(6) + " " + std::to_string(extreme_int());
      return kv("event", value, 0);
    }
    case 12: {
      count("sky and time");
      auto m = std::make_unique<tavik_rpc::sky_and_time>();
      m->set_outdoors(extreme_int());
      m->set_sky_visible(extreme_int());
      m->set_overcast(extreme_int());
      m->set_time_of_day_minutes(extreme_int());
      m->set_printed_time_of_day_string(random_word(pick(10) ? 40 : 5000));
      return packet("skystate", std::move(m));
    }
    case 13: {
      count("vitals");
      auto m = std::make_unique<tavik_rpc::hpbar_data>();
      m->set_hp(extreme_int());
      m->set_max_hp(extreme_int());
      m->set_mana(extreme_int());
      m->set_max_mana(extreme_int());
      m->set_move(extreme_int());
      m->set_max_move(extreme_int());
      return packet("hpbar", std::move(m));
    }
    case 14: {
      count("enemy");
      auto m = std::make_unique<tavik_rpc::enemy_hp_data>();
      m->set_enemy_name(random_word(pick(10) ? 30 : 3000));
      m->set_health_percent(extreme_int());
      return packet("enemyhp", std::move(m));
    }
    case 15: {
      count("icons");
      auto m = std::make_unique<tavik_rpc::icon_bar_data>();
      m->set_not_wielding(extreme_int());
      m->set_asleep(extreme_int());
      m->set_burning_hands(extreme_int());
      m->set_shocking_grasp(extreme_int());
      m->set_sickening_touch(extreme_int());
      return packet("iconbar", std::move(m));
    }
    case 16: {
      count("terrain table");
      auto m = std::make_unique<tavik_rpc::room_terrain_metadata>();
      // Usually up to 299 rows, but 50000 when pick(5) is 0.
      int rows = pick(5) == 0 ? 50000 : pick(300);
      for (int i = 0; i < rows; ++i) {
        m->add_base_colour(uint32_t(random_()));
        m->add_spare_colour(uint32_t(random_()));
        m->add_second_colour(uint32_t(random_()));
        // third_colour skips a row when pick(50) is 0, so its length can fall short of the other
        // three fields.
        if (pick(50)) m->add_third_colour(uint32_t(random_()));
      }
      return packet("room_terrain_metadata", std::move(m));
    }
    case 17: return text(telnet_commands() + game_text(200) + telnet_commands(), "telnet commands");
    case 18: return text(escape_garbage() + game_text(300), "escape garbage");
    // 256 * 1024 = 262144 bytes of 'x' with no line feed.
    case 19: return text(std::string(size_t(256 * 1024), 'x'), "256 KB without a line feed");
    case 20: {
      // Tags that are cut, nested or overlong: the parser must drop them and go back to text.
      std::string body;
      for (int i = pick(10); i >= 0; --i) {
        switch (pick(4)) {
          // A tag opener with a name of 70 + pick(100) characters.
          case 0: body += ";s" + std::string(size_t(70 + pick(100)), 'n') + ";"; break;
          // A group tag opened, filled with 16000 digits and never closed.
          case 1: body += ";sgroup;" + std::string(size_t(16000), '1'); break;
          case 2: body += ";s" + random_word(10); break;
          // An end marker and an empty t marker with no matching opener.
          default: body += ";e" + random_word(10) + ";;t;"; break;
        }
      }
      return text(body + game_text(100), "broken tags");
    }
    default: return text(game_text(size_t(2000 + pick(30000))), "game text");
  }
}

// Raw chunks for the text port. Case 3 sends group and map tags, counted as tags shown as plain
// text.
std::string hostile_feed::next_text_chunk() {
  switch (pick(6)) {
    case 0: count("text: telnet commands"); return telnet_commands() + game_text(300);
    case 1: count("text: escape garbage"); return escape_garbage() + game_text(300);
    case 2: count("text: 256 KB without a line feed"); return std::string(size_t(256 * 1024), 'y');
    case 3: count("text: tags as plain text"); return tag("group", group_list()) + tag("map", map_text());
    case 4: count("text: random bytes"); return random_bytes(size_t(pick(4000)));
    default: count("text: game text"); return game_text(size_t(2000 + pick(30000)));
  }
}
