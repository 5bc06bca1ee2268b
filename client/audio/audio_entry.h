// The client's sound: the output mixer and the soundpack that plays through it, and what the main
// window does with them: start after boot, release at exit, the user's sound switch, sounds named
// by the server and the map's wall bump.
#pragma once

#include <string>

#include "client/audio/mixer.h"
#include "client/audio/soundpack.h"

class krel_client_system_config;

class client_sound {
 public:
  // folder: the configuration directory, which holds the soundpack.
  explicit client_sound(std::string folder) : soundpack_(mixer_, std::move(folder)) {}
  client_sound(const client_sound&) = delete;
  client_sound& operator=(const client_sound&) = delete;
  // The playouts count down their soundpack entries' counters when destroyed: they go first.
  ~client_sound() { mixer_.shut_down(); }

  krel_mixer& mixer() { return mixer_; }
  krel_soundpack& soundpack() { return soundpack_; }

  // After boot: starts the audio output when the system audio switch is on. When it cannot
  // start, logs the warning and turns the switch off (which saves it). Returns the switch as it
  // now is, for the audio menu entry's check mark.
  int start_after_boot(krel_client_system_config& system);
  // At exit (shutdown countdown 1): stops and closes the output stream.
  void release() { mixer_.release(); }
  // The sound switch changed: on starts the output, off stops it. False when starting failed
  // (the caller then turns the switch off again).
  bool set_output(bool on);
  // A "sound" message's short_clip_filename: played only while system audio is on and the text
  // is not empty.
  void play_tag(const krel_client_system_config& system, const char* text);
  // A failed move on the map: the short triangle-wave thud.
  void wall_bump();

 private:
  krel_mixer mixer_;
  krel_soundpack soundpack_;
};
