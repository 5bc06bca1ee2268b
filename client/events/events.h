// The events dispatch and the message receivers publish on the main window's event_hub. Texts
// are views into the publisher's buffers: a subscriber that keeps one copies it.
#pragma once

// Health, mana and movement with their maxima, as the server last sent them.
struct vitals_event {
  static constexpr const char* event_name = "vitals";
  int values[6] = {0, 0, 0, 0, 0, 0};  // hp, max hp, mana, max mana, move, max move
};

// The enemy in combat; an empty name clears it ("(no enemy)", figure -1).
struct enemy_event {
  static constexpr const char* event_name = "enemy";
  const char* name = "";
  int health_percent = -1;
};

// The vitals display's three parts switched on or off (login, end of combat).
struct vitals_parts_event {
  static constexpr const char* event_name = "vitals_parts";
  int enemy = 0;
  int exp = 0;
  int vitals = 0;
};

// The vitals display shown or hidden as a whole.
struct vitals_shown_event {
  static constexpr const char* event_name = "vitals_shown";
  int on = 0;
};

// The experience figures changed. repaint: the experience bar is on, so the display draws them
// now; otherwise it keeps them for when the bar comes back.
struct experience_event {
  static constexpr const char* event_name = "experience";
  static constexpr int slot_count = 8;
  int slots[slot_count] = {};  // thousandths, largest first
  bool repaint = false;
};

// Round trip time to the server.
struct ping_event {
  static constexpr const char* event_name = "ping";
  int milliseconds = 0;
};

// Outdoors, sky visible, overcast, spare, minutes into the day; and the time as printed.
struct sky_and_time_event {
  static constexpr const char* event_name = "sky_and_time";
  const char* time_text = "";
  int sky[5] = {0, 0, 0, 0, 0};
};

// The five status icons on (1) or off (0).
struct status_icons_event {
  static constexpr const char* event_name = "status_icons";
  int icons[5] = {0, 0, 0, 0, 0};
};

// The connection went: every display of the session's state goes back to its empty form.
struct disconnected_event {
  static constexpr const char* event_name = "disconnected";
};

// "dirs" with a number: the exits of the room (north 1, north-east 2, east 4, south-east 8,
// south 16, south-west 32, west 64, north-west 128, up 256, down 512); the buttons come on too.
struct exits_event {
  static constexpr const char* event_name = "exits";
  int mask = 0;
};

// "dirs on" / "dirs off": the server allows or stops moving by the room's exits.
struct exits_enabled_event {
  static constexpr const char* event_name = "exits_enabled";
  int on = 0;
};

// The exits offered or withdrawn as a whole (withdrawn on disconnect).
struct exits_shown_event {
  static constexpr const char* event_name = "exits_shown";
  int on = 0;
};

// A function key's definition: name is "bf" and the key number, text its label and command.
struct function_key_defined_event {
  static constexpr const char* event_name = "function_key_defined";
  const char* name = "";
  const char* text = "";
};

// The defined function keys usable (login) or not (disconnect).
struct function_keys_enabled_event {
  static constexpr const char* event_name = "function_keys_enabled";
  int on = 0;
};

// A hint's definition: name is "b" and the hint's number (and 't' for a tooltip), text its label
// and command.
struct hint_defined_event {
  static constexpr const char* event_name = "hint_defined";
  const char* name = "";
  const char* text = "";
};

// Every hint withdrawn ("bclear", a new connection).
struct hints_cleared_event {
  static constexpr const char* event_name = "hints_cleared";
};

// Disconnected: the hints become the client's own "Connect" and "Quit".
struct disconnected_hints_event {
  static constexpr const char* event_name = "disconnected_hints";
};

// A sound name from the server (or "//soundtest"), for the soundpack.
struct sound_event {
  static constexpr const char* event_name = "sound";
  const char* tag = "";
};

// The map's failed move: a short thud.
struct wall_bump_sound_event {
  static constexpr const char* event_name = "wall_bump_sound";
};

// "group": the player's group as the server last sent it, one member a line.
struct group_event {
  static constexpr const char* event_name = "group";
  const char* text = "";
};

// Disconnected: there is no group any more.
struct group_cleared_event {
  static constexpr const char* event_name = "group_cleared";
};

// "map": one map text, as it arrived (not terminated).
struct map_text_event {
  static constexpr const char* event_name = "map_text";
  const char* text = "";
  int length = 0;
};

// "areaname": the area the player is in, for the map's header.
struct area_name_event {
  static constexpr const char* event_name = "area_name";
  const char* name = "";
};

// "walkfail": the player walked into a wall; direction index 0..7.
struct wall_bump_event {
  static constexpr const char* event_name = "wall_bump";
  int direction = 0;
};

// "combat" (1) and "ncombat" (0).
struct combat_event {
  static constexpr const char* event_name = "combat";
  int on = 0;
};

// Disconnected: the map and its header empty.
struct map_cleared_event {
  static constexpr const char* event_name = "map_cleared";
};

// One entry of the map's terrain table: colours as 0xRRGGBB.
struct terrain_entry {
  unsigned base_colour = 0;
  unsigned spare_colour = 0;
  unsigned second_colour = 0;
  unsigned third_colour = 0;
};

// The server's terrain colours, replacing the table before.
struct terrain_table_event {
  static constexpr const char* event_name = "terrain_table";
  const terrain_entry* entries = nullptr;
  int count = 0;
};

// A popup window definition as the server sends it.
struct popup_definition {
  const char* name = "";
  const char* display_name = "";
  int width = 0;
  int height = 0;
  const char* command = "";
  const char* options = "";
};

// "popup_window_create": a popup window the server defines (checked by whoever shows it).
struct popup_window_event {
  static constexpr const char* event_name = "popup_window";
  popup_definition definition;
};

// Disconnect and exit: every popup and its display goes. Published by the router, which first
// takes the output target back from a popup display.
struct popup_windows_closed_event {
  static constexpr const char* event_name = "popup_windows_closed";
};

// A message on a chat channel, its text in tilde colour codes.
struct channel_message_event { static constexpr const char* event_name = "channel_message";
                               const char* channel = ""; const char* text = ""; };

// "//cclear": every channel tab's text goes.
struct channels_cleared_event {
  static constexpr const char* event_name = "channels_cleared";
};

// One parse call's text is through: windows that collected text in it repaint once.
struct text_batch_end_event {
  static constexpr const char* event_name = "text_batch_end";
};

// The server's echo switch: the command line hides what is typed (a password) or shows it again.
struct input_hidden_event {
  static constexpr const char* event_name = "input_hidden";
  int hidden = 0;
};

// The command line's history for the session's state: "connected", "logged_in", "disconnected".
struct input_history_event {
  static constexpr const char* event_name = "input_history";
  const char* name = "";
};

// Pushthrough on (login, as configured) or off (disconnect).
struct pushthrough_event {
  static constexpr const char* event_name = "pushthrough";
  int on = 0;
};

// Every key/value event from the server as it arrived, before the client acts on it (the value
// empty when it carries no text).
struct kv_event {
  static constexpr const char* event_name = "kv";
  const char* key = "";
  const char* value = "";
};

// A character logged in (the "login" key): its name as the settings were switched to it, empty
// when the server named none.
struct login_event {
  static constexpr const char* event_name = "login";
  const char* name = "";
};

// A whole line of the server's text (no colour codes) after the scripts' triggers judged it,
// before it is shown: hidden when a trigger gags it, notify when a trigger asks for a desktop
// notification, speak false when a trigger keeps it from being spoken. Prompts, which may still
// grow, are not published here: when later text completes a prompt's line, the whole line comes
// here, the prompt's part included.
struct server_line_event {
  static constexpr const char* event_name = "server_line";
  const char* text = "";
  int length = 0;
  bool hidden = false;
  bool notify = false;
  bool speak = true;
};

// The unterminated last line of the server's read pass, shown at once (a prompt), as judged by
// the triggers. When it grows in a later pass, the whole line so far comes again.
struct server_prompt_event {
  static constexpr const char* event_name = "server_prompt";
  const char* text = "";
  int length = 0;
  bool hidden = false;
  bool speak = true;
};

// A script asked for a text to be spoken (speak()).
struct speak_request_event {
  static constexpr const char* event_name = "speak_request";
  const char* text = "";
  int length = 0;
};

// The player sent a line from the command line (not its text: it may be a password).
struct command_sent_event {
  static constexpr const char* event_name = "command_sent";
};

// The echo of a command as the main output shows it (local echo on), with the command's text;
// never for a line typed while the input is hidden.
struct command_echo_event {
  static constexpr const char* event_name = "command_echo";
  const char* text = "";
};

// A line the client itself shows in the main output about the connection (connecting, why it
// ended, reconnects), as plain text.
struct client_notice_event {
  static constexpr const char* event_name = "client_notice";
  const char* text = "";
};
