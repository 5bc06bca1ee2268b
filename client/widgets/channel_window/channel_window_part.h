// The channel window as a part of the main window.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_channel_window_part();
