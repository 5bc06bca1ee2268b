// The session's Lua state: a capped allocator, a sandbox without files, processes or bytecode,
// and a watchdog that stops any callback running past its time. Every call into Lua from C++
// goes through protected_run, so a script error or a memory failure never escapes to the client.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

struct lua_limits {
  size_t memory_bytes = 64u * 1024u * 1024u;
  std::chrono::milliseconds callback_time{100};
  std::chrono::milliseconds file_time{1000};  // a script file's top level
};

class lua_state {
 public:
  explicit lua_state(const lua_limits& limits = {});
  ~lua_state();
  lua_state(const lua_state&) = delete;
  lua_state& operator=(const lua_state&) = delete;

  lua_State* L() const { return L_; }
  bool valid() const { return L_ != nullptr; }

  // Runs function(L) with the light userdata context as its one argument, protected and under
  // the time limit (the outermost call starts the clock; nested calls share it). On failure the
  // message is "FILE:LINE: MESSAGE" (the position of the innermost Lua function when the error
  // itself carried none). Code inside function must not hold C++ objects with destructors
  // across a Lua call or a Lua error: Lua unwinds with longjmp. A time_limit above zero replaces
  // the callback limit for this call (a script file's top level gets longer than a callback).
  bool protected_run(lua_CFunction function, void* context, std::string* error,
                     std::chrono::milliseconds time_limit = std::chrono::milliseconds(0));

  // "init.lua:12": the innermost script line running now, "?" when none is.
  std::string where() const;

  size_t memory_used() const { return memory_.used; }
  const lua_limits& limits() const { return limits_; }

  // For the stop message; the time limit's text, e.g. "100 ms".
  static constexpr const char* stop_message = "script stopped: it ran longer than its time limit";

 private:
  struct memory_account {
    size_t used = 0;
    size_t limit = 0;
  };
  static void* allocate(void* ud, void* block, size_t old_size, size_t new_size);
  static void watchdog(lua_State* L, struct lua_Debug* ar);
  static int message_handler(lua_State* L);
  void open_sandbox();

  lua_limits limits_;
  memory_account memory_;
  lua_State* L_ = nullptr;
  int depth_ = 0;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point deadline_{};
};
