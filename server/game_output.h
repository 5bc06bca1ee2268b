// What a game session says to its player, as calls on a sink the connection layer implements.
// Each typed call names the RPC service (and message) it belongs to; in the "text" style only
// text(), echo() and close_connection() are ever called.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace world {

enum class output_style {
  rpc,   // typed events plus game text with in-band tags
  text,  // plain ANSI text with telnet echo control only
};

struct terrain_colours {
  uint32_t base = 0, spare = 0, second = 0, third = 0;
};

class game_output {
 public:
  virtual ~game_output() = default;
  // Game text. rpc style: the text of one "text_block" packet, in-band tags included, ';'
  // already doubled where it is text. text style: bytes for the text port as they are.
  virtual void text(std::string_view text) = 0;
  // Hidden input for passwords: false hides the player's typing, true shows it again. Both
  // styles carry it as telnet bytes in the text stream (telnet_echo_bytes below).
  virtual void echo(bool on) = 0;
  // "kvp": krel_client_rpc.generic_kv_event {key, kvalue, int_value}.
  virtual void kv(std::string_view key, std::string_view value, int number) = 0;
  // "hpbar": tavik_rpc.hpbar_data.
  virtual void vitals(int hp, int max_hp, int mana, int max_mana, int move, int max_move) = 0;
  // "enemyhp": tavik_rpc.enemy_hp_data; an empty name means no enemy.
  virtual void enemy(std::string_view name, int health_percent) = 0;
  // "skystate": tavik_rpc.sky_and_time (spare_4 is always 0).
  virtual void sky(int outdoors, int sky_visible, int overcast, int time_of_day_minutes,
                   std::string_view printed_time) = 0;
  // "channelsend": krel_client_rpc.channel_send_data; message carries tilde colour codes.
  virtual void channel(std::string_view channel_name, std::string_view message) = 0;
  // "sound": krel_client_rpc.audio_playout_data.short_clip_filename.
  virtual void sound(std::string_view name) = 0;
  // "popup_window_create": tavik_rpc.popup_window.
  virtual void popup_create(std::string_view name, std::string_view display_name, int width, int height,
                            std::string_view command, std::string_view options) = 0;
  // "room_terrain_metadata": tavik_rpc.room_terrain_metadata, entry i of each list from entry i here.
  virtual void terrain_metadata(const std::vector<terrain_colours>& table) = 0;
  // "iconbar": tavik_rpc.icon_bar_data (not_wielding, asleep, the three spells; spare_6 0).
  virtual void icons(int not_wielding, int asleep, int burning_hands, int shocking_grasp, int sickening_touch) = 0;
  // The session is over (the player quit, was taken over, timed out or flooded): send what is
  // queued, then close the connection.
  virtual void close_connection() = 0;
  // A wrong password: returns how many wrong passwords the client's address has given lately,
  // this one included, so answers can slow down for a guesser that reconnects (0: not known).
  virtual int login_failed() { return 0; }
};

// The bytes that switch the client's hidden input: IAC DONT ECHO hides, IAC DO ECHO shows.
inline std::string_view telnet_echo_bytes(bool on) {
  return on ? std::string_view("\xff\xfd\x01", 3) : std::string_view("\xff\xfe\x01", 3);
}

}  // namespace world
