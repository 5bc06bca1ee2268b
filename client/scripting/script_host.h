// What scripts may do to the session. The client implements it; tests record the calls.
// The engine calls these from inside script callbacks, so an implementation must not throw. It
// may call back into the engine: reload and load_character then wait until the engine call that
// ran the script returns, and other calls nest (Lua's limit on nested C calls ends a runaway).
#pragma once

#include <string_view>

class script_host {
 public:
  virtual ~script_host() = default;
  // Raw text for the server: no alias expansion, no client commands.
  virtual void send(std::string_view text) = 0;
  // A command as if typed, whose aliases the engine has already expanded: the client runs its
  // own "//" commands and sends the rest.
  virtual void command(std::string_view text) = 0;
  // Text for the main output (ANSI colour codes allowed); never sent.
  virtual void echo(std::string_view text) = 0;
  virtual void speak(std::string_view text) = 0;
  virtual void play_sound(std::string_view name) = 0;
  // A complete "Script error: FILE:LINE: MESSAGE" line, to be shown in red in the main output.
  virtual void error(std::string_view text) = 0;
};
