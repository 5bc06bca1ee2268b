// What the main window calls to drive sound: start after boot, release at exit, the user's sound
// switch, sounds named by the server or by "//soundtest", and the automap's wall bump.
#pragma once

class krel_client_system_config;

// After boot: starts the audio output when the system audio switch is on. When it cannot start,
// logs the warning and turns the switch off (which saves it). Returns the switch as it now is, for
// the audio menu entry's check mark.
int client_audio_start_after_boot(krel_client_system_config& system);

// At exit (shutdown countdown 1): stops and closes the output stream.
void client_audio_release();

// The sound switch changed: on starts the output, off stops it. False when starting failed
// (the caller then turns the switch off again).
bool client_audio_set_output(bool on);

// A "sound" message's short_clip_filename: played only while system audio is on and the text is
// not empty.
void client_audio_play_tag(const krel_client_system_config& system, const char* text);

// "//soundtest NAME": plays NAME through the soundpack as if the server had sent it.
void client_audio_soundtest(const char* argument);

// The automap's failed move: the short triangle-wave thud.
void client_audio_wall_bump();
