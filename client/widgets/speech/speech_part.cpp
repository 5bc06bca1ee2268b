/*
 * Wires the speech model into the main window. create reads the interrupt and burst settings and
 * adds the menu item and keys, attach feeds the game's events to the model, and start turns speech
 * on from the setting or the launch option. The part is the model's output and forwards its words
 * to a speechd_output that is made only when speech is turned on. After each main loop it ticks
 * the model and writes a connection failure into the main output once, and release drops the keys,
 * the menu item and the output.
 */
#include "client/widgets/speech/speech_part.h"

#include <wx/frame.h>

#include <optional>
#include <string>
#include <vector>

#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/dispatch/dispatch_router.h"
#include "client/dispatch/tilde_text.h"
#include "client/display/output_display.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/speech/speech_model.h"
#include "client/widgets/speech/speech_settings.h"
#include "client/widgets/speech/speechd_output.h"
#include "core/clock.h"
#include "core/log.h"

namespace {

// The model speaks into the part, which hands the words to speech-dispatcher once speech was
// on at least once: a player who never turns it on never connects to the daemon.
class speech_part : public main_window_part, public speech_output {
 public:
  void register_system_settings(krel_client_system_config& system) override { register_speech_settings(system); }

  void create(main_window_services& services) override {
    services_ = &services;
    const krel_client_system_config& config = services_->system_config();
    model_.set_interrupt(config.part_number(speech_interrupt_setting) != 0);
    // The setting is registered with the range 1 to 1000, and set_burst_lines lifts anything below
    // 1 to 1.
    model_.set_burst_lines(config.part_number(speech_burst_lines_setting));
    menu_item_.emplace(services.frame(), "Preferences", "Speech &Output", [this] { toggle(); });
    if (shortcut_table* keys = services.shortcuts()) add_keys(*keys);
  }

  void attach(event_hub& events) override {
    // now_ms stamps each line so that tick can tell when a burst has gone quiet.
    subscriptions.push_back(events.subscribe<server_line_event>([this](const server_line_event& e) {
      model_.server_line(std::string_view(e.text, e.length), e.hidden, e.speak, now_ms());
    }));
    subscriptions.push_back(events.subscribe<server_prompt_event>([this](const server_prompt_event& e) {
      model_.server_prompt(std::string_view(e.text, e.length), e.hidden, e.speak, now_ms());
    }));
    subscriptions.push_back(events.subscribe<channel_message_event>([this](const channel_message_event& e) {
      // Channel names and texts are stripped of tilde codes before the model sees them.
      model_.channel_message(without_tilde_codes(e.channel), without_tilde_codes(e.text), now_ms());
    }));
    subscriptions.push_back(events.subscribe<speak_request_event>(
        [this](const speak_request_event& e) { model_.script_speak(std::string_view(e.text, e.length)); }));
    subscriptions.push_back(events.subscribe<command_sent_event>([this](const command_sent_event&) { model_.command_sent(); }));
    subscriptions.push_back(events.subscribe<vitals_event>([this](const vitals_event& e) { model_.vitals(e.values); }));
    subscriptions.push_back(
        events.subscribe<enemy_event>([this](const enemy_event& e) { model_.enemy(e.name, e.health_percent); }));
    subscriptions.push_back(events.subscribe<disconnected_event>([this](const disconnected_event&) { model_.disconnected(); }));
  }

  // Connecting waits until the window is up, so a message about a missing daemon has a place.
  void start() override {
    bool on = services_->system_config().part_number(speech_output_setting) != 0 || services_->launch_options().speech;
    // Switched on without an announcement: set_enabled says nothing, unlike the model's toggle.
    if (on) switch_to(true, false);
    if (menu_item_) menu_item_->check(on);
  }

  void after_main_loop() override {
    model_.tick(now_ms());
    // No output exists until speech was first turned on, so there is no failure to collect.
    if (!output_) return;
    // take_failure gives a reason at most once per output, so the notice is written once.
    if (std::optional<std::string> failure = output_->take_failure()) report_failure(*failure);
  }

  void release() override {
    // The keys and the menu item call back into this part, so they go before it does.
    keys_.clear();
    menu_item_.reset();
    output_.reset();
  }

  // speech_output
  void say(std::string_view text) override {
    // Until speech is first turned on output_ is null, and the model's words are dropped.
    if (output_) output_->say(text);
  }
  void cancel() override {
    if (output_) output_->cancel();
  }

 private:
  void add_keys(shortcut_table& keys) {
    keys_.push_back(keys.add(shortcut_character('S', true, true, false), [this] { toggle(); }));
    keys_.push_back(keys.add(shortcut_key(input_key::up, false, false, true), [this] { model_.review_previous(); }));
    keys_.push_back(keys.add(shortcut_key(input_key::down, false, false, true), [this] { model_.review_next(); }));
    keys_.push_back(keys.add(shortcut_key(input_key::end, false, false, true), [this] { model_.review_newest(); }));
    keys_.push_back(keys.add(shortcut_character('H', false, true, true), [this] { model_.say_vitals(); }));
    keys_.push_back(keys.add(shortcut_character('E', false, true, true), [this] { model_.say_enemy(); }));
  }

  void toggle() {
    const bool on = !model_.enabled();
    if (debug_level > 1) log_printf("speech_part - speech %s.\n", on ? "on" : "off");
    // The new state is saved to the system configuration, so the next run starts the same way.
    services_->system_config().set_part_number(speech_output_setting, on ? 1 : 0);
    switch_to(on, true);
    if (menu_item_) menu_item_->check(on);
  }

  // A daemon that failed before is tried again when the player turns speech on.
  void switch_to(bool on, bool announce) {
    // A new speechd_output is made on the first switch-on or after a failure; switching off keeps
    // the existing one.
    if (on && (!output_ || failed_)) {
      output_ = std::make_unique<speechd_output>();
      failed_ = false;
    }
    if (announce) {
      // The model's toggle announces the change, so it is called only when its state really
      // differs, and nothing is said twice.
      if (on != model_.enabled()) model_.toggle();
    } else {
      model_.set_enabled(on);
    }
  }

  void report_failure(const std::string& reason) {
    failed_ = true;
    log_printf("speech_part - no speech: %s\n", reason.c_str());
    output_display& out = services_->router().main_output();
    // Colours are reset on both sides of the notice, so it neither takes on nor leaves behind the
    // game's current colour.
    out.reset_colors();
    std::string block = "\nSpeech is not available: " + reason + ". The game goes on without speech.";
    out.write_ansi_text(block.data(), static_cast<int>(block.size()));
    out.reset_colors();
    out.refresh_display();
  }

  main_window_services* services_ = nullptr;
  std::unique_ptr<speechd_output> output_;
  bool failed_ = false;
  speech_model model_{*this};
  std::optional<part_menu_item> menu_item_;  // at the end of Preferences
  std::vector<shortcut_table::registration> keys_;
};

}  // namespace

std::unique_ptr<main_window_part> make_speech_part() { return std::make_unique<speech_part>(); }
