#include "client/scripting/lua_state.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// The watchdog reads the clock every this many VM instructions: a few microseconds of work, so a
// runaway loop is seen within a fraction of a millisecond of its deadline.
constexpr int check_interval = 1000;

lua_state* owner_of(lua_State* L) {
  lua_state* owner = nullptr;
  std::memcpy(&owner, lua_getextraspace(L), sizeof owner);
  return owner;
}

// load() with text only: a binary chunk could break the VM's invariants.
int sandbox_load(lua_State* L) {
  size_t size = 0;
  const char* text = lua_tolstring(L, 1, &size);
  if (text == nullptr || lua_type(L, 1) != LUA_TSTRING) {
    luaL_pushfail(L);
    lua_pushliteral(L, "load: only a text chunk given as a string can be loaded");
    return 2;
  }
  const char* name = luaL_optstring(L, 2, "=(load)");
  const bool has_env = !lua_isnone(L, 4);
  if (luaL_loadbufferx(L, text, size, name, "t") != LUA_OK) {
    luaL_pushfail(L);
    lua_insert(L, -2);
    return 2;
  }
  if (has_env) {
    lua_pushvalue(L, 4);
    if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);
  }
  return 1;
}

// collectgarbage() without the options that would change how the collector runs; the memory cap
// holds regardless, but a stopped collector would turn every script into an out-of-memory one.
int sandbox_collectgarbage(lua_State* L) {
  static const char* const allowed[] = {"collect", "count", "step", "isrunning", nullptr};
  luaL_checkoption(L, 1, "collect", allowed);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// "name:123:" at the start of a message: Lua already put the position there.
bool has_position(const char* message) {
  const char* colon = std::strchr(message, ':');
  if (colon == nullptr || colon == message) return false;
  const char* p = colon + 1;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == ':';
}

// Hooks are off while Lua runs a message handler or a finalizer, so the watchdog could never stop
// one that loops. xpcall's handler therefore runs as an ordinary call after the error has unwound
// (the only thing lost is the stack at the error, which scripts cannot inspect anyway), and a
// metatable with __gc is refused.
constexpr char guarded_functions[] = R"lua(
local pcall, pack, unpack, set_metatable, rawget, type, error = pcall, table.pack, table.unpack, setmetatable, rawget, type, error
xpcall = function(f, handler, ...)
  local results = pack(pcall(f, ...))
  if results[1] then return unpack(results, 1, results.n) end
  local _, handled = pcall(handler, results[2])
  return false, handled
end
setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then
    error("__gc metamethods are not available to scripts", 2)
  end
  return set_metatable(t, mt)
end
)lua";

}  // namespace

lua_state::lua_state(const lua_limits& limits) : limits_(limits) {
  memory_.limit = limits.memory_bytes;
  L_ = lua_newstate(&lua_state::allocate, &memory_);
  if (L_ == nullptr) return;
  lua_state* self = this;
  std::memcpy(lua_getextraspace(L_), &self, sizeof self);
  if (!protected_run(
          [](lua_State* L) {
            owner_of(L)->open_sandbox();
            return 0;
          },
          nullptr, nullptr)) {
    lua_close(L_);
    L_ = nullptr;
    return;
  }
  lua_sethook(L_, &lua_state::watchdog, LUA_MASKCOUNT, check_interval);
}

lua_state::~lua_state() {
  if (L_ != nullptr) lua_close(L_);
}

void* lua_state::allocate(void* ud, void* block, size_t old_size, size_t new_size) {
  auto* account = static_cast<memory_account*>(ud);
  if (block == nullptr) old_size = 0;  // then old_size only tells the kind of object
  if (new_size == 0) {
    account->used -= old_size;
    std::free(block);
    return nullptr;
  }
  if (new_size > old_size && account->used - old_size + new_size > account->limit) return nullptr;
  void* resized = std::realloc(block, new_size);
  if (resized == nullptr) return nullptr;
  account->used = account->used - old_size + new_size;
  return resized;
}

void lua_state::watchdog(lua_State* L, lua_Debug*) {
  lua_state* self = owner_of(L);
  if (self == nullptr || self->depth_ == 0) return;
  if (!self->stopping_) {
    if (std::chrono::steady_clock::now() < self->deadline_) {
      // A coroutine still set to every instruction by an earlier stop goes back to the interval.
      if (lua_gethookcount(L) != check_interval) lua_sethook(L, &lua_state::watchdog, LUA_MASKCOUNT, check_interval);
      return;
    }
    self->stopping_ = true;
  }
  // From now on every instruction raises, in this thread and the main one, until the outermost
  // call returns to C: a pcall in the script catches one error and meets the next at once.
  lua_sethook(L, &lua_state::watchdog, LUA_MASKCOUNT, 1);
  lua_sethook(self->L_, &lua_state::watchdog, LUA_MASKCOUNT, 1);
  lua_pushstring(L, stop_message);
  lua_error(L);
}

int lua_state::message_handler(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (message == nullptr) {
    const char* kind = luaL_typename(L, 1);
    lua_pushfstring(L, "(error object is a %s value)", kind);
    message = lua_tostring(L, -1);
  }
  if (has_position(message)) {
    lua_pushstring(L, message);
    return 1;
  }
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar) != 0; ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0 && std::strcmp(ar.source, "=sandbox") != 0) {
      lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, message);
      return 1;
    }
  }
  lua_pushfstring(L, "?: %s", message);
  return 1;
}

bool lua_state::protected_run(lua_CFunction function, void* context, std::string* error,
                              std::chrono::milliseconds time_limit) {
  if (L_ == nullptr) {
    if (error != nullptr) *error = "scripting is not available";
    return false;
  }
  if (depth_ == 0) {
    deadline_ = std::chrono::steady_clock::now() + (time_limit.count() > 0 ? time_limit : limits_.callback_time);
    stopping_ = false;
  }
  if (!lua_checkstack(L_, 4)) {
    if (error != nullptr) *error = "?: Lua stack overflow";
    return false;
  }
  const int base = lua_gettop(L_);
  lua_pushcfunction(L_, &lua_state::message_handler);
  lua_pushcfunction(L_, function);
  lua_pushlightuserdata(L_, context);
  ++depth_;
  const int status = lua_pcall(L_, 1, 0, base + 1);
  --depth_;
  if (status != LUA_OK && error != nullptr) {
    const char* message = lua_tostring(L_, -1);
    if (status == LUA_ERRMEM) {
      *error = "?: not enough memory (the script memory limit was reached)";
    } else {
      *error = message != nullptr ? message : "?: unknown error";
    }
  }
  lua_settop(L_, base);
  if (depth_ == 0) {
    if (stopping_) lua_sethook(L_, &lua_state::watchdog, LUA_MASKCOUNT, check_interval);
    stopping_ = false;
  }
  return status == LUA_OK;
}

std::string lua_state::where() const {
  lua_Debug ar;
  for (int level = 0; L_ != nullptr && lua_getstack(L_, level, &ar) != 0; ++level) {
    lua_getinfo(L_, "Sl", &ar);
    if (ar.currentline > 0 && std::strcmp(ar.source, "=sandbox") != 0) {
      return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
    }
  }
  return "?";
}

void lua_state::open_sandbox() {
  lua_State* L = L_;
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  lua_pop(L, 1);
  const struct {
    const char* name;
    lua_CFunction open;
  } libraries[] = {{LUA_TABLIBNAME, luaopen_table},
                   {LUA_STRLIBNAME, luaopen_string},
                   {LUA_MATHLIBNAME, luaopen_math},
                   {LUA_UTF8LIBNAME, luaopen_utf8},
                   {LUA_COLIBNAME, luaopen_coroutine}};
  for (const auto& library : libraries) {
    luaL_requiref(L, library.name, library.open, 1);
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushnil(L);
  lua_setglobal(L, "print");  // the engine gives print back as echo
  lua_pushcfunction(L, sandbox_load);
  lua_setglobal(L, "load");
  lua_getglobal(L, "collectgarbage");
  lua_pushcclosure(L, sandbox_collectgarbage, 1);
  lua_setglobal(L, "collectgarbage");
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
  // os keeps only the clock and the calendar.
  luaL_requiref(L, LUA_OSLIBNAME, luaopen_os, 0);
  lua_createtable(L, 0, 3);
  for (const char* name : {"time", "clock", "date"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, LUA_OSLIBNAME);
  lua_pop(L, 1);
  if (luaL_loadbufferx(L, guarded_functions, sizeof guarded_functions - 1, "=sandbox", "t") != LUA_OK) lua_error(L);
  lua_call(L, 0, 0);
}
