/*
 * Connects the main window's audio actions to the mixer and soundpack, checking the system audio
 * switch before starting output or playing a tagged sound.
 */
#include "client/audio/audio_entry.h"

#include "client/audio/audio_objects.h"
#include "client/config/system_config.h"
#include "core/log.h"

int client_sound::start_after_boot(krel_client_system_config& system) {
  if (!system.get_system_audio_enable()) return 0;
  if (mixer_.start()) return 1;
  if (debug_level >= 2) {
    log_printf("Warning in krel_mw::delayed_initialization() - unable to open audio path.  Disabling in config.\n");
  }
  // The switch is turned off and then read back, so the result is the setting as stored.
  system.set_system_audio_enable(0);
  return system.get_system_audio_enable();
}

bool client_sound::set_output(bool on) {
  // Success only when start returns 1; stopping always reports true.
  if (on) return mixer_.start() == 1;
  mixer_.stop();
  return true;
}

void client_sound::play_tag(const krel_client_system_config& system, const char* text) {
  if (!system.get_system_audio_enable() || !text || !*text) return;
  soundpack_.parse_audio_tag(text);
}

void client_sound::wall_bump() { mixer_.add_playout(new krel_audio_wall_bump); }
