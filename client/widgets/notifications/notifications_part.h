// Desktop notifications as a part of the main window: while the window is in the background, a
// channel message, a line naming the logged-in character or a line a trigger marked with notify
// shows a desktop notification and asks for the window's attention. It brings its three character
// settings and their check items in the Preferences menu.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_notifications_part();
