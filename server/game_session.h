// One connected player: the login conversation, then the game. Driven by the lines the client
// sends and by the engine's once-a-second tick; everything it says goes to its game_output.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/accounts.h"
#include "server/game_output.h"
#include "server/line_input.h"
#include "server/map_text.h"
#include "server/password_worker.h"

namespace world {

class game_engine;

enum class session_phase {
  ask_name,
  confirm_new_name,
  ask_password,
  choose_password,
  confirm_password,
  playing,
  closed,
};

class game_session : private line_input_sink {
 public:
  // Burning hands, shocking grasp, sickening touch: the spell icons of the status bar.
  static constexpr int combat_spell_count = 3;

  game_session(game_engine& engine, game_output& out, output_style style, uint32_t seed);
  ~game_session() override;
  game_session(const game_session&) = delete;
  game_session& operator=(const game_session&) = delete;

  // Greets the player; open_session calls it.
  void start();
  // Bytes from the client in any chunking: lines end with LF, CR LF or CR.
  void receive(std::string_view bytes);
  // The text of one "text_block" packet: one command line, normally ending in a line feed.
  // A packet without one still ends its line, so packets never run together.
  void receive_packet(std::string_view text);
  // One command line without its line end.
  void handle_line(std::string_view line);
  // Once a second, from the engine.
  void tick();

  session_phase phase() const { return phase_; }
  uint64_t id() const { return id_; }
  // The answer to this session's hashing job (game_engine::request_password).
  void password_answer(const password_result& result);
  bool playing() const { return phase_ == session_phase::playing; }
  const std::string& character_name() const { return name_; }
  int room() const { return room_; }
  // The last status report the client sent ("tvkstatus" and what followed), empty if none.
  const std::string& client_status() const { return client_status_; }
  const std::set<std::string>& open_windows() const { return open_windows_; }
  // The client's announcement: the "versioninfo" packet on RPC connections, the "_tavik" line
  // on text connections. Kept for the log and for tests; at most 200 characters.
  void note_client_version(std::string_view version);
  const std::string& client_version() const { return client_version_; }

  // Another connection logged in as this character.
  void taken_over();
  // Words from elsewhere in the world: another player in the room, the weather.
  void notify(const std::string& ansi_text);
  void channel_message(const std::string& channel, const std::string& tilde_message);
  void weather_changed(bool overcast);
  void time_passed(int old_minute, int new_minute);
  // Someone logged in or out: an open "Who" window is filled again.
  void players_changed();

 private:
  struct creature_state {
    int hp = 0;
    int respawn_in = 0;  // seconds until it is back, while hp is 0
  };
  struct companion_state {
    int hp = 0, mana = 0, move = 0;
    bool in_group = true;  // walks with the player and shows in the group display
  };

  // line_input_sink
  void line(std::string_view line) override;
  void line_too_long() override;

  // Output helpers (session_output.cpp).
  void say(std::string_view ansi_text);
  void tag(std::string_view name, std::string_view data);
  void tag_empty(std::string_view name);
  void flush();
  void kv(std::string_view key, std::string_view value = {}, int number = 0);
  void prompt();
  void send_vitals(bool force);
  void send_xp();
  void send_sky(bool force);
  void send_group(bool force);
  void send_buttons();
  void send_icons();
  void send_terrain_table();
  void send_popups();
  // The function keys follow the room and the fight; the Journal popup collects events.
  void send_fkeys();
  std::string fkey_command(int number) const;
  void journal(const std::string& ansi_text);
  void scan(const std::string& options);
  void show_in_popup(const std::string& window, const std::string& ansi_text);
  void close(const std::string& reason);

  // Login (session_login.cpp).
  void login_line(const std::string& line);
  // Hands the job to the engine; lines that arrive until the answer are held.
  void await_password(password_job job);
  void login_answer(const password_result& result);
  void wrong_password();
  void password_wait_over();
  void ask_for_name();
  void enter_game(const account& a, bool is_new);
  void log_off(bool forced);
  void save_character();

  // Game commands (session_commands.cpp).
  void command(const std::string& line);
  void look(int slide_direction, int flash);
  void move(int dir);
  void door_command(const std::string& verb, const std::string& what);
  void score();
  void who();
  void game_help();
  void window_command(const std::string& args);
  void status_report(const std::string& line);
  void say_to_room(const std::string& text);
  void gossip(const std::string& text);
  void recall();
  void function_key(int number);

  // The player's map (session_map.cpp).
  void map_command(const std::string& args);

  // Fighting and recovering (session_combat.cpp).
  void attack(const std::string& target);
  void combat_round();
  void end_combat();
  void creature_killed();
  void player_killed();
  void regenerate();
  int creature_in_room(const std::string& word) const;

  // "invite" and "dismiss" (session_group.cpp): true when the word was one of them.
  bool group_command(const std::string& word, const std::string& rest);
  // Combat spells (session_spells.cpp): true when the words named one (cast or not).
  bool cast_combat_spell(const std::string& words);
  void tick_spells();

  game_engine& engine_;
  game_output& out_;
  output_style style_;
  std::mt19937 rng_;
  line_input input_;
  session_phase phase_ = session_phase::ask_name;
  std::string pending_text_;
  // Set while a line from the client is being answered: the first text of the answer starts on a
  // line of its own, because the client's echo of the line ends without a line break.
  bool reply_starts_line_ = false;

  // Login state. The candidate account holds only the hash of a password being chosen.
  std::string name_;
  account candidate_;
  int failed_passwords_ = 0;
  uint64_t id_ = 0;
  bool awaiting_password_ = false;  // a hashing job or a wrong-password delay is running
  int wrong_password_wait_ = 0;     // seconds until "Wrong password." is said
  std::vector<std::string> held_lines_;
  int seconds_connected_ = 0;

  // Bad-input limits.
  int line_tokens_ = 0;
  int lines_dropped_ = 0;
  bool drop_notice_sent_ = false;
  size_t bytes_this_second_ = 0;
  int long_lines_ = 0;

  // The character.
  int room_ = -1;
  int level_ = 1;
  int xp_ = 0;
  int hp_ = 1, max_hp_ = 1, mana_ = 0, max_mana_ = 0, move_ = 1, max_move_ = 1;
  bool wielding_ = true;
  bool asleep_ = false;
  int spell_seconds_[combat_spell_count] = {};  // seconds left of each spell's effect
  int xp_baseline_ = -1;                        // experience at login (or at the last new level)
  door_states doors_;
  std::vector<creature_state> creatures_;
  std::vector<companion_state> companions_;
  int fighting_ = -1;  // creature index
  std::set<std::string> open_windows_;
  std::string client_status_;
  std::string client_version_;

  // What the client was last told, so unchanged state is not sent again.
  int sent_vitals_[6] = {-1, -1, -1, -1, -1, -1};
  std::string sent_group_;
  std::string sent_buttons_[12];
  std::string sent_fkeys_[8];
  int sent_sky_[4] = {-1, -1, -1, -1};
  int sent_area_ = -1;
};

}  // namespace world
