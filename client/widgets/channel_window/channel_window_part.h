// The channel window as a part of the main window.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

class krel_channel_window;

std::unique_ptr<main_window_part> make_channel_window_part();
// The window behind a part made by make_channel_window_part.
krel_channel_window* channel_window_of(main_window_part& part);
