// Every part of the main window, in the order the window creates them: the command line, the
// main output window, the button panels, the popup manager, the channel window, the group and
// status displays, the status bar, the map, the lag meter and the screen reader's mirror; then
// sound and the scripts, which start before the connection.
// The connection comes last: it starts once everything that shows what it receives is there. A
// new widget is one line here.
#include "client/shell/main_window_parts.h"

#include "client/shell/audio_part.h"
#include "client/shell/client_context.h"
#include "client/shell/command_line_part.h"
#include "client/shell/connection_part.h"
#include "client/shell/main_output_part.h"
#include "client/widgets/channel_window/channel_window_part.h"
#include "client/widgets/direction_buttons/direction_buttons_part.h"
#include "client/widgets/find_bar/find_bar_part.h"
#include "client/widgets/fkey_buttons/fkey_buttons_part.h"
#include "client/widgets/hint_buttons/hint_buttons_part.h"
#include "client/widgets/lag_meter/lag_meter_part.h"
#include "client/widgets/notifications/notifications_part.h"
#include "client/widgets/popups/popups_part.h"
#include "client/widgets/group_display/group_display_part.h"
#include "client/widgets/status_bar/status_bar_part.h"
#include "client/widgets/status_display/status_display_part.h"
#include "client/widgets/automap/automap_part.h"
#include "client/widgets/scripts/scripts_part.h"
#include "client/widgets/screen_reader/screen_reader_part.h"
#include "client/widgets/spell_check/spell_check_part.h"
#include "client/widgets/speech/speech_part.h"

main_window_parts make_main_window_parts(client_context& context) {
  main_window_parts parts;
  parts.command_line = parts.add(std::make_unique<command_line_part>());
  parts.main_output = parts.add(std::make_unique<main_output_part>());
  parts.add(make_find_bar_part());
  parts.add(make_direction_buttons_part());
  parts.add(make_hint_buttons_part());
  parts.add(make_fkey_buttons_part());
  parts.add(make_popups_part());
  parts.add(make_channel_window_part());
  parts.add(make_group_display_part());
  parts.add(make_status_display_part());
  parts.add(make_status_bar_part());
  parts.add(make_automap_part());
  parts.add(make_lag_meter_part());
  parts.add(make_notifications_part());
  parts.add(make_spell_check_part());
  parts.add(make_speech_part());
  parts.add(make_screen_reader_part());
  parts.add(std::make_unique<audio_part>(context.sound, context.system));
  parts.add(make_scripts_part());
  parts.connection = parts.add(std::make_unique<connection_part>(context.tls.get()));
  return parts;
}
