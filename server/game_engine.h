// The demo server's game: the world, the accounts, the clock and weather, and every connected
// player's session. The connection layer creates one session per connection, feeds it what
// the client sends and calls tick() once a second; the engine knows nothing of sockets.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "server/accounts.h"
#include "server/game_output.h"
#include "server/password_worker.h"
#include "server/world_data.h"

namespace world {

class game_session;

struct engine_config {
  std::string world_path;           // the world data file
  std::string data_dir;             // the accounts file "accounts.txt" lives here
  int hash_iterations = default_hash_iterations;
  uint32_t random_seed = 0;         // 0: a random seed; tests fix it
  int login_timeout_seconds = 120;  // a connection that has not logged in by then is closed
  size_t max_accounts = 1000;
  int lines_per_second = 10;        // sustained command rate of one player
  int line_burst = 40;              // commands accepted at once before the rate applies
  std::string version = "1.0";
  bool durable_saves = true;        // flush the accounts file to disk on every save
  std::string probe_command;        // tests: non-empty adds the "Probe" hint button and popup
};

class game_engine {
 public:
  game_engine();
  ~game_engine();
  game_engine(const game_engine&) = delete;
  game_engine& operator=(const game_engine&) = delete;

  // Loads the world file and opens the accounts file; 0 with a reason when either fails.
  int start(const engine_config& config, std::string& error);

  // A new connection: the session greets the player at once through out. out must outlive the
  // session, the engine must outlive every session, and a session must not be destroyed from
  // inside a call on out.
  std::unique_ptr<game_session> open_session(game_output& out, output_style style);

  // Once a second: the clock and weather move on, voices speak, every session ticks.
  void tick();

  const world_data& data() const { return world_; }
  const engine_config& config() const { return config_; }
  account_store& accounts() { return accounts_; }

  int time_of_day() const { return minute_; }      // 0..1439
  bool overcast() const { return overcast_; }
  std::string printed_time() const;                 // "6:05 am"
  uint64_t seconds() const { return seconds_; }

  // For the sessions: the other players.
  const std::vector<game_session*>& sessions() const { return sessions_; }
  game_session* find_playing(const std::string& name) const;
  void broadcast_channel(const std::string& channel, const std::string& message);

  // Password hashing on a worker thread from now on (the server; tests may leave it inline).
  void start_password_thread() { passwords_.start(); }
  // The answers the worker has finished go to their sessions; the server loop calls it each turn.
  void deliver_password_results();

 private:
  friend class game_session;
  void add(game_session* s) { sessions_.push_back(s); }
  void remove(game_session* s);
  // A session's hashing job: answered through game_session::password_answer(), at once when
  // there is no worker thread. 0 when the worker's queue is full.
  int request_password(password_job job);
  uint64_t next_session_id() { return ++last_session_id_; }
  uint32_t next_seed() { return rng_(); }

  engine_config config_;
  world_data world_;
  account_store accounts_;
  std::vector<game_session*> sessions_;
  std::mt19937 rng_;
  uint64_t seconds_ = 0;
  int minute_ = 360;
  int minute_fraction_ = 0;
  bool overcast_ = false;
  size_t next_voice_ = 0;
  uint64_t last_session_id_ = 0;
  password_worker passwords_;  // last: its thread stops before the rest goes
};

}  // namespace world
