// speech_model: what the client says, from the events of the game, without speech-dispatcher or
// a window. Each new line the player sees is said once (a prompt's words once, however often
// its line grows or is completed); a burst of more lines than burst_lines says the first ones
// and then how many more came, once the burst has been quiet for burst_quiet_ms or a command
// ends it. Every line shown or said is also kept for the review keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "client/widgets/speech/review_history.h"
#include "client/widgets/speech/speech_output.h"

class speech_model {
 public:
  static constexpr size_t review_lines = 1000;
  static constexpr std::int64_t burst_quiet_ms = 1000;

  explicit speech_model(speech_output& output) : output_(output) {}

  bool enabled() const { return enabled_; }
  // Turning speech off stops it; neither says anything (toggle does).
  void set_enabled(bool on);
  // Sending a command cancels what is still queued.
  void set_interrupt(bool on) { interrupt_ = on; }
  void set_burst_lines(int lines) { burst_lines_ = lines < 1 ? 1 : lines; }
  // Control Shift S: switches and says so ("Speech on", "Speech off").
  void toggle();

  // The game's events. A hidden (gagged) line is neither said nor kept; a line a trigger keeps
  // from speech is kept but not said.
  void server_line(std::string_view text, bool hidden, bool speak, std::int64_t now_ms);
  void server_prompt(std::string_view text, bool hidden, bool speak, std::int64_t now_ms);
  void channel_message(std::string_view channel, std::string_view text, std::int64_t now_ms);
  // A script's speak(): said at once, outside any burst.
  void script_speak(std::string_view text);
  void command_sent();
  void vitals(const int values[6]);
  void enemy(std::string_view name, int health_percent);
  void disconnected();
  // Each main-loop tick: a burst that has been quiet long enough ends.
  void tick(std::int64_t now_ms);

  // The review keys: each stops what is being said and says its line. While speech is off they
  // leave the cursor where it is.
  void review_previous() {
    if (enabled_) review(history_.previous());
  }
  void review_next() {
    if (enabled_) review(history_.next());
  }
  void review_newest() {
    if (enabled_) review(history_.newest());
  }
  void say_vitals();
  void say_enemy();

 private:
  // The part of a prompt's line not said yet; the line's text for any other line.
  std::string unsaid_part(std::string_view text);
  void shown(std::string_view text, bool speak, std::int64_t now_ms);
  void end_burst();
  void review(const std::string& line);
  void say_now(const std::string& text);

  speech_output& output_;
  review_history history_{review_lines};
  bool enabled_ = false;
  bool interrupt_ = true;
  int burst_lines_ = 10;
  int burst_count_ = 0;
  int burst_held_ = 0;
  std::int64_t last_line_ms_ = 0;
  std::string open_prompt_;  // the prompt line as last shown, until a line completes it
  bool have_vitals_ = false;
  int vitals_[6] = {};
  std::string enemy_name_;
  int enemy_percent_ = -1;
};
