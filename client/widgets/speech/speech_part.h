// Speech as a part of the main window: the game said through speech-dispatcher for blind
// players. It brings its own check item in the Preferences menu, its keys on the command line
// (Control Shift S switches speech; Alt Up, Alt Down and Alt End review the last lines; Alt
// Shift H and Alt Shift E say the vitals and the enemy) and reads the system settings
// speech_output, speech_interrupt and speech_burst_lines and the launch option --speech.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_speech_part();
