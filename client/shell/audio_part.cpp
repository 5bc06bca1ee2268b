#include "client/shell/audio_part.h"

#include "client/audio/audio_entry.h"
#include "client/dispatch/dispatch_router.h"

void audio_part::register_sinks(dispatch_router& router) { router.widgets.sound = this; }

void audio_part::unregister_sinks(dispatch_router& router) {
  if (router.widgets.sound == this) router.widgets.sound = nullptr;
}

// A failed start turns the system audio switch off (and says so in the log); the game goes on.
void audio_part::start() { client_audio_start_after_boot(); }

void audio_part::release() {
  if (released_) return;
  released_ = true;
  client_audio_release();
}

void audio_part::parse_audio_tag(const char* tag) {
  if (!released_) client_audio_play_tag(tag);
}

void audio_part::wall_bump() {
  if (!released_) client_audio_wall_bump();
}
