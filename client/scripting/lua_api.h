// The Lua globals scripts use: alias, trigger, timer, enable, disable, remove, on, send,
// command, echo, print, speak, sound. Each reaches its engine through an upvalue.
#pragma once

class script_engine;

struct lua_api {
  static void install(script_engine& engine);  // inside a protected call
};
