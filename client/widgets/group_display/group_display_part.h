// The group display as a part of the main window: in the left column (layouts 1 and 2) or docked
// into the main scrollback (layout 0).
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_group_display_part();
