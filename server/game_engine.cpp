/*
 * Owns the loaded world, the account store, the game clock and the list of sessions, and advances
 * them once per second through tick(). start() must succeed before sessions are opened. Password
 * work goes through request_password(): it runs at once when the background worker is not running,
 * otherwise it is queued, and deliver_password_results() hands each answer to the session that
 * still has the matching id. Loops that call into sessions walk a copy of sessions_, because a
 * session may be removed while it runs.
 */
#include "server/game_engine.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

#include "core/log.h"
#include "server/game_session.h"
#include "server/world_parser.h"

namespace world {

game_engine::game_engine() = default;

game_engine::~game_engine() = default;

int game_engine::start(const engine_config& config, std::string& error) {
  config_ = config;
  if (config_.hash_iterations < minimum_hash_iterations) {
    error = "hash iterations must be at least " + std::to_string(minimum_hash_iterations);
    return 0;
  }
  // Rate limits are clamped rather than refused: at least one line per second, and a burst at
  // least as large as the rate. For example, rate 5 with burst 2 becomes burst 5.
  if (config_.lines_per_second < 1) config_.lines_per_second = 1;
  if (config_.line_burst < config_.lines_per_second) config_.line_burst = config_.lines_per_second;
  std::string errors;
  if (!load_world_file(config_.world_path, world_, errors)) {
    error = "world file '" + config_.world_path + "':\n" + errors;
    return 0;
  }
  if (!accounts_.open(config_.data_dir + "/accounts.txt", error)) return 0;
  accounts_.set_durable(config_.durable_saves);
  uint32_t seed = config_.random_seed;
  // A configured seed of 0 asks for a random one, and if no random bytes are available the seed
  // falls back to 1.
  if (seed == 0 && RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) seed = 1;
  rng_.seed(seed);
  minute_ = world_.start_minute;
  if (debug_level > 1)
    log_printf("game_engine::start() - world '%s' with %zu rooms, %zu accounts.\n", world_.title.c_str(),
               world_.rooms.size(), accounts_.size());
  return 1;
}

std::unique_ptr<game_session> game_engine::open_session(game_output& out, output_style style) {
  auto session = std::make_unique<game_session>(*this, out, style, next_seed());
  session->start();
  return session;
}

void game_engine::remove(game_session* s) {
  sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), s), sessions_.end());
}

int game_engine::request_password(password_job job) {
  if (!passwords_.running()) {
    password_result result = run_password_job(job);
    // Answered inline: every session with the matching id is given the result.
    for (game_session* s : sessions_)
      if (s->id() == result.session_id) s->password_answer(result);
    return 1;
  }
  return passwords_.submit(std::move(job));
}

void game_engine::deliver_password_results() {
  for (password_result& result : passwords_.take_results()) {
    // The session may have gone while its job ran; then the answer is dropped.
    for (game_session* s : sessions_)
      if (s->id() == result.session_id) {
        s->password_answer(result);
        break;
      }
  }
}

game_session* game_engine::find_playing(const std::string& name) const {
  for (game_session* s : sessions_)
    if (s->playing() && s->character_name() == name) return s;
  return nullptr;
}

void game_engine::broadcast_channel(const std::string& channel, const std::string& message) {
  std::vector<game_session*> list = sessions_;
  for (game_session* s : list)
    if (s->playing()) s->channel_message(channel, message);
}

std::string game_engine::printed_time() const {
  int hour = minute_ / 60, minutes = minute_ % 60;
  // Hours 0 and 12 show as 12. For example, minute 750 is hour 12, shown as "12:30 pm", and minute
  // 5 is "12:05 am".
  int shown = hour % 12 == 0 ? 12 : hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d %s", shown, minutes, hour < 12 ? "am" : "pm");
  return text;
}

void game_engine::tick() {
  ++seconds_;
  std::vector<game_session*> list = sessions_;
  int old_minute = minute_;
  // The clock wraps at 1440 minutes, one day; for example, 1430 plus 20 gives 10.
  minute_ = (minute_ + world_.minutes_per_second) % 1440;
  // Weather flips every weather_period seconds, counted from start.
  if (seconds_ % static_cast<uint64_t>(world_.weather_period) == 0) {
    overcast_ = !overcast_;
    for (game_session* s : list)
      if (s->playing()) s->weather_changed(overcast_);
  }
  for (game_session* s : list)
    if (s->playing()) s->time_passed(old_minute, minute_);
  // Voices take turns in list order, one every voice_interval seconds.
  if (!world_.voices.empty() && seconds_ % static_cast<uint64_t>(world_.voice_interval) == 0) {
    const channel_voice& v = world_.voices[next_voice_++ % world_.voices.size()];
    broadcast_channel(v.channel, "~C[" + v.channel + "] ~Y" + v.speaker + "~W: " + v.text + "~O");
  }
  // A session removed by an earlier call in this tick is skipped instead of being ticked.
  for (game_session* s : list)
    if (std::find(sessions_.begin(), sessions_.end(), s) != sessions_.end()) s->tick();
}

}  // namespace world
