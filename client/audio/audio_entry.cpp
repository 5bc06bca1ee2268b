#include "client/audio/audio_entry.h"

#include "client/audio/audio_objects.h"
#include "client/audio/mixer.h"
#include "client/audio/soundpack.h"
#include "client/config/system_config.h"
#include "core/log.h"

int client_audio_start_after_boot(krel_client_system_config& system) {
  if (!system.get_system_audio_enable()) return 0;
  if (start_audio()) return 1;
  if (debug_level >= 2) {
    log_printf("Warning in krel_mw::delayed_initialization() - unable to open audio path.  Disabling in config.\n");
  }
  system.set_system_audio_enable(0);
  return system.get_system_audio_enable();
}

void client_audio_release() { release_audio(); }

bool client_audio_set_output(bool on) {
  if (on) return start_audio() == 1;
  stop_audio();
  return true;
}

void client_audio_play_tag(const krel_client_system_config& system, const char* text) {
  if (!system.get_system_audio_enable() || !text || !*text) return;
  krel_soundpack_instance().parse_audio_tag(text);
}

void client_audio_soundtest(const char* argument) { krel_soundpack_instance().parse_audio_tag(argument ? argument : ""); }

void client_audio_wall_bump() { add_playout(new krel_audio_wall_bump); }
