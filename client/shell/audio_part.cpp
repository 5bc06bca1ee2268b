#include "client/shell/audio_part.h"

#include "client/audio/audio_entry.h"
#include "client/config/system_config.h"
#include "client/events/events.h"

void audio_part::attach(event_hub& events) {
  subscriptions.push_back(events.subscribe<sound_event>([this](const sound_event& e) { parse_audio_tag(e.tag); }));
  subscriptions.push_back(events.subscribe<wall_bump_sound_event>([this](const wall_bump_sound_event&) { wall_bump(); }));
}

// A failed start turns the system audio switch off (and says so in the log); the game goes on.
void audio_part::start() {
  sound_.start_after_boot(system_);
}

void audio_part::release() {
  if (released_) return;
  released_ = true;
  sound_.release();
}

void audio_part::parse_audio_tag(const char* tag) {
  if (!released_) sound_.play_tag(system_, tag);
}

void audio_part::wall_bump() {
  if (!released_) sound_.wall_bump();
}
