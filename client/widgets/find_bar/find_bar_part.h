// The find bar as a part of the main window: Control F in the command line opens it above the
// command line, Escape closes it and gives the keyboard back.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_find_bar_part();
