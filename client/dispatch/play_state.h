// Where the player is in the game, as the connection manager and the server's "login" and "event"
// keys set it. The numbers are the ones the debug log and the status report have always shown.
#pragma once

enum class play_state : int {
  disconnected = 0,
  creating_character = 1,
  playing = 2,
  logging_off = 3,
};

inline int play_state_number(play_state state) { return static_cast<int>(state); }
