// client_context: what the running client keeps for as long as it runs. The application makes one
// before the main window and keeps it until the window is gone; the main window hands its pieces
// to the parts through main_window_services, so no part reaches for a process-wide object.
#pragma once

#include "client/config/tconfig.h"

struct client_context {
  // The character configurations: the default, the character's and which is current.
  TConfig config;
};
