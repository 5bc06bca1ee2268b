// The player's scripts as a part of the main window: one script session for the window's life,
// started once the window is up, run on the main timer's tick, its variables saved with the
// save timer and at exit, and withdrawn before the window goes. Its entries fill the Scripts
// menu: "Reload Scripts" runs the files again, "Open Scripts Folder" opens (and first makes) the
// folder they live in, and "Aliases and Triggers..." edits the character configuration's aliases,
// triggers and timers, which the engine runs beside the script files.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_scripts_part();
