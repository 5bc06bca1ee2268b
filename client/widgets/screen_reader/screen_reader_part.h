// Screen-reader mode as a part of the main window: with the system setting screen_reader_mode on,
// the main output is mirrored as plain text into a native text control above the command line,
// which a screen reader can read line by line. It brings its own Preferences item, its layout
// request and its F6 key (from the command line into the mirror; F6 or Escape goes back).
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_screen_reader_part();
