/*
 * Joins one script engine to the client. Events from the hub are passed to the engine's fire_
 * functions. Calls from the scripts go to the window or back to the hub, and after stop() each of
 * these calls returns without doing anything. Lines from the server go through process_line: the
 * engine's verdict is copied into the caller's verdict and the line is published again with it.
 */
#include "client/widgets/scripts/script_session.h"

#include "client/dispatch/tilde_text.h"
#include "client/display/output_display.h"
#include "client/events/events.h"

namespace {

// The colour code that error() sets for its lines.
constexpr int red = 0x31;

}  // namespace

// engine_ is declared last, so window_ and config_dir_ are already set when the engine receives
// *this as its host.
script_session::script_session(script_session_window& window, std::string config_dir, const lua_limits& limits)
    : window_(window), config_dir_(std::move(config_dir)), engine_(std::make_unique<script_engine>(*this, limits)) {}

script_session::~script_session() = default;

std::vector<event_hub::subscription> script_session::subscribe(event_hub& events) {
  // Kept for publishing from play_sound, speak and server_line and for wants_lines; stop() clears
  // it.
  events_ = &events;
  std::vector<event_hub::subscription> tokens;
  tokens.push_back(events.subscribe<login_event>([this](const login_event& e) {
    // The character's own file first (a later login starts the scripts afresh with it), so its
    // handlers hear this login too.
    if (e.name[0]) engine_->load_character(config_dir_, e.name);
    engine_->fire_login(e.name);
  }));
  tokens.push_back(events.subscribe<disconnected_event>([this](const disconnected_event&) {
    engine_->fire_disconnect();
  }));
  tokens.push_back(events.subscribe<vitals_event>([this](const vitals_event& e) {
    const int* v = e.values;
    engine_->fire_vitals(vitals_values{v[0], v[1], v[2], v[3], v[4], v[5]});
  }));
  tokens.push_back(events.subscribe<channel_message_event>([this](const channel_message_event& e) {
    // Handlers receive the text without tilde codes.
    engine_->fire_channel(e.channel, without_tilde_codes(e.text));
  }));
  tokens.push_back(events.subscribe<kv_event>([this](const kv_event& e) { engine_->fire_kv(e.key, e.value); }));
  return tokens;
}

void script_session::start() { engine_->load_startup(config_dir_); }

void script_session::stop() {
  stopped_ = true;
  events_ = nullptr;
}

void script_session::send(std::string_view text) {
  // After stop() every host call returns at once, because the window may already be going.
  if (stopped_) return;
  window_.send_to_server(std::string(text).c_str());
}

void script_session::command(std::string_view text) {
  if (stopped_) return;
  window_.run_command(std::string(text).c_str());
}

void script_session::echo(std::string_view text) {
  if (stopped_) return;
  output_display& out = window_.main_output();
  out.reset_colors();
  // A leading newline puts the text on a line of its own.
  std::string line = "\n";
  line += text;
  out.write_ansi_text(line.data(), int(line.size()));
  out.reset_colors();
  out.refresh_display();
}

void script_session::play_sound(std::string_view name) {
  if (stopped_ || !events_) return;
  std::string tag(name);
  events_->publish(sound_event{tag.c_str()});
}

void script_session::error(std::string_view text) {
  if (stopped_) return;
  output_display& out = window_.main_output();
  out.reset_colors();
  out.set_ansi_codes(1, red);
  std::string line = "\n";
  line += text;
  out.write_ansi_text(line.data(), int(line.size()));
  out.reset_colors();
  out.refresh_display();
}

// The client's own blocks, on lines of their own in the default colour.
void script_session::write_block(std::string_view text) {
  output_display& out = window_.main_output();
  out.reset_colors();
  std::string block = "\n";
  block += text;
  while (!block.empty() && block.back() == '\n') block.pop_back();
  out.write_ansi_text(block.data(), int(block.size()));
  out.reset_colors();
  out.refresh_display();
}

std::vector<std::string> script_session::expand_typed_line(const char* text) {
  // A null line is expanded as empty text.
  return engine_->expand_typed_line(text ? text : "");
}

void script_session::reload() {
  // Variables are saved before the engine reloads.
  engine_->save_variables();
  engine_->reload();
  write_block("Scripts reloaded: " + std::to_string(engine_->alias_count()) + " aliases, " +
              std::to_string(engine_->trigger_count()) + " triggers, " + std::to_string(engine_->timer_count()) +
              " timers.");
}

void script_session::show_status() { write_block(engine_->status_text()); }

void script_session::run_lua(const char* code) {
  std::string result = engine_->run_line(code ? code : "");
  if (!result.empty()) write_block(result);
}

void script_session::speak(std::string_view text) {
  if (stopped_ || !events_) return;
  std::string copy(text);
  events_->publish(speak_request_event{copy.c_str(), static_cast<int>(copy.size())});
}

bool script_session::wants_lines() {
  // True with at least one trigger, or while anything subscribes to the judged lines or prompts.
  return engine_->trigger_count() > 0 ||
         (events_ && (events_->has_subscribers<server_line_event>() || events_->has_subscribers<server_prompt_event>()));
}

void script_session::server_line(std::string_view plain, bool prompt, server_line_verdict& verdict) {
  line_result result = engine_->process_line(plain, prompt);
  verdict.gag = result.gag;
  verdict.colours.clear();
  // The colour spans are moved out of the engine's result rather than copied.
  for (auto& span : result.colours) verdict.colours.push_back({span.start, span.end, std::move(span.colour)});
  // Without a hub the verdict is still filled; only the publishing is skipped.
  if (!events_) return;
  // A copy, so the event gets text ending in a null character from c_str().
  std::string text(plain);
  if (prompt) {
    events_->publish(server_prompt_event{text.c_str(), static_cast<int>(text.size()), result.gag, result.speak});
  } else {
    events_->publish(
        server_line_event{text.c_str(), static_cast<int>(text.size()), result.gag, result.notify, result.speak});
  }
}
