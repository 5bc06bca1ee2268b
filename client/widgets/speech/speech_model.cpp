/*
 * Turns game events into spoken words and review history. Each shown line is cleaned and kept,
 * then said unless speech is off, a trigger keeps it from speech, or the burst limit has been
 * passed. The last prompt is remembered, so the line that completes it says only its new part.
 * Held lines are counted and announced when a quiet tick or a sent command ends the burst, and
 * vitals and enemy figures are stored for the keys that say them.
 */
#include "client/widgets/speech/speech_model.h"

#include "client/widgets/speech/speech_text.h"

void speech_model::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Any change of state starts a fresh burst, so lines held before the change are never announced.
  burst_count_ = burst_held_ = 0;
  if (!on) output_.cancel();
}

void speech_model::toggle() {
  if (enabled_) {
    set_enabled(false);
    output_.say("Speech off");
  } else {
    set_enabled(true);
    output_.say("Speech on");
  }
}

std::string speech_model::unsaid_part(std::string_view text) {
  // A line that begins with the last prompt's text is said only from after it: prompt "HP 10>" and
  // then line "HP 10> look" says only "look" once trimmed.
  if (!open_prompt_.empty() && text.substr(0, open_prompt_.size()) == open_prompt_) {
    return std::string(text.substr(open_prompt_.size()));
  }
  return std::string(text);
}

void speech_model::server_line(std::string_view text, bool hidden, bool speak, std::int64_t now_ms) {
  std::string rest = unsaid_part(text);
  open_prompt_.clear();
  if (!hidden) shown(rest, speak, now_ms);
}

void speech_model::server_prompt(std::string_view text, bool hidden, bool speak, std::int64_t now_ms) {
  std::string rest = unsaid_part(text);
  // The whole text is remembered, not the unsaid rest, because the next line or prompt repeats the
  // prompt from its start.
  open_prompt_ = std::string(text);
  if (!hidden) shown(rest, speak, now_ms);
}

// The server may begin the text with the channel's own tag ("[gossip] Ann: hi"); it is said once.
void speech_model::channel_message(std::string_view channel, std::string_view text, std::int64_t now_ms) {
  std::string tag = "[" + std::string(channel) + "]";
  // Channel "gossip" with text "[gossip] Ann: hi" builds "gossip:  Ann: hi", which speakable_text
  // folds to "gossip: Ann: hi".
  if (!channel.empty() && text.substr(0, tag.size()) == tag) text.remove_prefix(tag.size());
  std::string line(channel);
  line += ": ";
  line += text;
  shown(line, true, now_ms);
}

void speech_model::shown(std::string_view text, bool speak, std::int64_t now_ms) {
  std::string words = speakable_text(text);
  // A line with nothing speakable is neither kept nor counted toward a burst.
  if (words.empty()) return;
  history_.add(words);
  if (!enabled_ || !speak) return;
  last_line_ms_ = now_ms;
  if (++burst_count_ > burst_lines_) {
    ++burst_held_;
    return;
  }
  output_.say(words);
}

void speech_model::script_speak(std::string_view text) {
  std::string words = speakable_text(text);
  if (words.empty()) return;
  history_.add(words);
  if (enabled_) output_.say(words);
}

void speech_model::end_burst() {
  if (burst_held_ > 0 && enabled_) {
    output_.say(std::to_string(burst_held_) + (burst_held_ == 1 ? " more line" : " more lines"));
  }
  burst_count_ = burst_held_ = 0;
}

void speech_model::tick(std::int64_t now_ms) {
  if (burst_count_ > 0 && now_ms - last_line_ms_ >= burst_quiet_ms) end_burst();
}

// What the server says next answers the command: a new burst. What was held back of the old one
// is no longer worth counting when the player asked for speech to stop.
void speech_model::command_sent() {
  if (!enabled_) return;
  if (interrupt_) {
    output_.cancel();
    burst_count_ = burst_held_ = 0;
  } else {
    end_burst();
  }
}

void speech_model::say_now(const std::string& text) {
  if (!enabled_) return;
  output_.cancel();
  output_.say(text);
}

void speech_model::review(const std::string& line) { say_now(line.empty() ? "No lines yet" : line); }

void speech_model::vitals(const int values[6]) {
  for (int i = 0; i < 6; ++i) vitals_[i] = values[i];
  have_vitals_ = true;
}

void speech_model::enemy(std::string_view name, int health_percent) {
  enemy_name_ = speakable_text(name);
  enemy_percent_ = health_percent;
}

void speech_model::disconnected() {
  have_vitals_ = false;
  enemy_name_.clear();
  enemy_percent_ = -1;
  open_prompt_.clear();
}

void speech_model::say_vitals() {
  if (!have_vitals_) {
    say_now("No health figures yet");
    return;
  }
  auto pair = [this](int i) { return std::to_string(vitals_[i]) + " of " + std::to_string(vitals_[i + 1]); };
  say_now("Health " + pair(0) + ", mana " + pair(2) + ", moves " + pair(4));
}

void speech_model::say_enemy() {
  if (enemy_name_.empty()) {
    say_now("No enemy");
    return;
  }
  std::string text = "Enemy " + enemy_name_;
  if (enemy_percent_ >= 0) text += ", " + std::to_string(enemy_percent_) + " percent";
  say_now(text);
}
