// client_context: what the running client keeps for as long as it runs. The application makes one
// before the main window and keeps it until the window is gone; the main window hands its pieces
// to the parts through main_window_services, so no part reaches for a process-wide object.
#pragma once

#include <string>

#include "client/audio/audio_entry.h"
#include "client/config/launch_options.h"
#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/drawing/wx_fonts.h"
#include "client/widget_base/widget_look.h"
#include "net/tls_context.h"

struct client_context {
  // directory: the configuration directory, set up and made the working directory.
  explicit client_context(const std::string& directory) : sound(directory) {
    system.set_config_directory(directory);
  }

  // The command line's choices for this run, filled in once the arguments are read.
  krel_launch_options launch;
  // The installation's settings from "brindlemark.cfg", with the command line's overrides.
  krel_client_system_config system{&launch};
  // The character configurations: the default, the character's and which is current.
  TConfig config{system};
  // What the client's windows are drawn with: fonts, button theme, game text colours, tooltips.
  widget_look look{render_native_font_glyphs};
  // The output mixer and the soundpack in the configuration directory.
  client_sound sound;
  // What the game connections speak TLS with, and the extra certificates they trust.
  tls_client_context tls;
};
