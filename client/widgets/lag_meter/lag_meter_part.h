// The lag meter as a part of the main window. Everything it needs it brings itself: its key in
// the character configuration, its check item in the Preferences menu, its configuration command
// word and its strip above the command line in the layout pass.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_lag_meter_part();
