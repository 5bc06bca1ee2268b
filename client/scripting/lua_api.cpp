// Lua unwinds errors with longjmp, which skips C++ destructors. So every function here reads and
// checks its Lua arguments first, does its C++ work in a block (or a call) that ends before any
// Lua error is raised, and carries a failure out of that block in a plain character buffer.
#include "client/scripting/lua_api.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "client/scripting/script_engine.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Valid only inside the functions install registers, whose first upvalue is the engine pointer as
// light userdata; nothing here checks it.
script_engine& engine_of(lua_State* L) {
  return *static_cast<script_engine*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// "init.lua:12" for the script line that called the current function.
void definition_site(lua_State* L, char* out, size_t size) {
  lua_Debug ar;
  // Level 1 is the Lua code that called the API function (level 0 is that function). No caller, or
  // one without line information, gives "?".
  if (lua_getstack(L, 1, &ar) != 0 && lua_getinfo(L, "Sl", &ar) != 0 && ar.currentline > 0) {
    std::snprintf(out, size, "%s:%d", ar.short_src, ar.currentline);
  } else {
    std::snprintf(out, size, "?");
  }
}

// The action argument: a string, or a function kept in the registry (reference returned).
int action_argument(lua_State* L, int index, const char** text) {
  *text = nullptr;
  // The function is copied to the top for luaL_ref, which pops it into the registry; the caller
  // then owns that reference and must free it on any later failure.
  if (lua_type(L, index) == LUA_TFUNCTION) {
    lua_pushvalue(L, index);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  }
  // Any other type raises here, before a reference exists. text points into the argument's string
  // and stays valid while the argument is on the stack.
  luaL_argexpected(L, lua_type(L, index) == LUA_TSTRING, index, "string or function");
  *text = lua_tostring(L, index);
  return LUA_NOREF;
}

// Checks that every key of the options table is one of names.
void check_option_names(lua_State* L, int index, const char* const* names) {
  if (lua_isnoneornil(L, index)) return;
  luaL_checktype(L, index, LUA_TTABLE);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // The value is popped at once so the key is left on top, both for the check and for lua_next
    // to continue from.
    lua_pop(L, 1);
    bool known = false;
    if (lua_type(L, -1) == LUA_TSTRING) {
      const char* key = lua_tostring(L, -1);
      for (const char* const* name = names; *name != nullptr; ++name) known = known || std::strcmp(key, *name) == 0;
    }
    // A key that is not a string counts as unknown. luaL_tolstring renders any key for the
    // message, and luaL_error never returns, so the walk ends at the first bad key.
    if (!known) {
      lua_pushvalue(L, -1);
      luaL_error(L, "unknown option '%s'", luaL_tolstring(L, -1, nullptr));
    }
  }
}

bool option_bool(lua_State* L, int index, const char* name, bool fallback) {
  if (lua_isnoneornil(L, index)) return fallback;
  lua_getfield(L, index, name);
  // Only an absent field takes the fallback; anything else follows Lua truth, so gag = 0 counts as
  // true.
  const bool value = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

// The string stays valid while the options table holds it.
const char* option_string(lua_State* L, int index, const char* name) {
  if (lua_isnoneornil(L, index)) return "";
  lua_getfield(L, index, name);
  const char* value = lua_isnil(L, -1) ? "" : lua_tostring(L, -1);
  if (value == nullptr) luaL_error(L, "option '%s' must be a string", name);
  lua_pop(L, 1);
  return value;
}

// Calls a host function, keeping any C++ exception on this side of the Lua frames.
template <typename F>
void call_host(F&& f) {
  // Any exception from the host is swallowed, so the script carries on as if the call had
  // happened.
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

struct lua_api_impl {
  // The end of an alias or trigger registration: its id, or the failure raised once the action's
  // reference is let go. Only trivially destructible locals may be live in the caller (Lua's errors
  // unwind with longjmp).
  static int registered(lua_State* L, int ref, const char* failure, int id) {
    // failure is written only inside the caller's try block. ref is LUA_NOREF for a string action,
    // which luaL_unref ignores, so both kinds share this path.
    if (failure[0] != '\0') {
      luaL_unref(L, LUA_REGISTRYINDEX, ref);
      return luaL_error(L, "%s", failure);
    }
    lua_pushinteger(L, id);
    return 1;
  }

  // alias(pattern, action [, options]) takes the options group and enabled (default true) and
  // returns the new id.
  static int alias(lua_State* L) {
    size_t pattern_size = 0;
    const char* pattern = luaL_checklstring(L, 1, &pattern_size);
    static const char* const names[] = {"group", "enabled", nullptr};
    check_option_names(L, 3, names);
    const char* group = option_string(L, 3, "group");
    const bool enabled = option_bool(L, 3, "enabled", true);
    char site[256];
    definition_site(L, site, sizeof site);
    const char* text = nullptr;
    // Taken after every check that can raise, so from here the only way out is registered(), which
    // frees the reference on failure.
    const int ref = action_argument(L, 2, &text);
    char failure[512] = "";
    int id = 0;
    // The std::string and the compiled pattern live only in this block and are destroyed before
    // registered() can raise. A long error is cut to fit failure.
    try {
      std::string error;
      auto compiled = compiled_pattern::compile(std::string_view(pattern, pattern_size), &error);
      if (!compiled) {
        std::snprintf(failure, sizeof failure, "alias pattern: %s", error.c_str());
      } else {
        script_engine& engine = engine_of(L);
        auto entry = std::make_shared<alias_entry>();
        // One counter numbers aliases, triggers, timers and handlers alike, which lets remove and
        // enable try a single id against each list.
        entry->id = id = engine.next_id_++;
        entry->group = group;
        entry->enabled = enabled;
        entry->action = {text != nullptr ? text : "", ref, site};
        entry->pattern = std::move(compiled);
        engine.aliases_.add(std::move(entry));
      }
    } catch (const std::bad_alloc&) {
      std::snprintf(failure, sizeof failure, "not enough memory");
    }
    return registered(L, ref, failure, id);
  }

  // trigger(pattern, action [, options]): plain, gag, once and notify default to false, and speak
  // and enabled default to true.
  static int trigger(lua_State* L) {
    size_t pattern_size = 0;
    const char* pattern = luaL_checklstring(L, 1, &pattern_size);
    static const char* const names[] = {"plain", "gag", "color", "once", "group", "enabled",
                                        "speak", "notify", "sound", nullptr};
    check_option_names(L, 3, names);
    const bool plain = option_bool(L, 3, "plain", false);
    const bool gag = option_bool(L, 3, "gag", false);
    const bool once = option_bool(L, 3, "once", false);
    const bool enabled = option_bool(L, 3, "enabled", true);
    const bool speak = option_bool(L, 3, "speak", true);
    const bool notify = option_bool(L, 3, "notify", false);
    const char* colour = option_string(L, 3, "color");
    const char* group = option_string(L, 3, "group");
    const char* sound = option_string(L, 3, "sound");
    // Checked before the action is taken, so this error leaves no reference behind. An empty
    // colour means none was given.
    if (colour[0] != '\0' && !valid_trigger_colour(colour)) {
      return luaL_error(L, "unknown colour '%s' (a colour name or \"#rrggbb\")", colour);
    }
    // A plain trigger skips compilation, so without this check an empty text would be accepted. An
    // empty pattern that is not plain is left to compile.
    if (plain && pattern_size == 0) return luaL_error(L, "a plain trigger needs some text");
    char site[256];
    definition_site(L, site, sizeof site);
    const char* text = nullptr;
    const int ref = action_argument(L, 2, &text);
    char failure[512] = "";
    int id = 0;
    try {
      auto entry = std::make_shared<trigger_entry>();
      entry->pattern_text.assign(pattern, pattern_size);
      std::string error;
      // A plain trigger keeps only pattern_text and no compiled pattern, so the else branch
      // registers it without further checks.
      if (!plain) entry->pattern = compiled_pattern::compile(entry->pattern_text, &error);
      if (!plain && !entry->pattern) {
        std::snprintf(failure, sizeof failure, "trigger pattern: %s", error.c_str());
      } else {
        script_engine& engine = engine_of(L);
        entry->id = id = engine.next_id_++;
        entry->group = group;
        entry->enabled = enabled;
        entry->action = {text != nullptr ? text : "", ref, site};
        entry->options = {plain, gag, once, speak, notify, colour, sound};
        engine.triggers_.add(std::move(entry));
      }
    } catch (const std::bad_alloc&) {
      std::snprintf(failure, sizeof failure, "not enough memory");
    }
    return registered(L, ref, failure, id);
  }

  static int timer(lua_State* L) {
    const lua_Number seconds = luaL_checknumber(L, 1);
    // seconds == seconds is false only for NaN, and the upper bound keeps the millisecond product
    // inside int64_t. Zero and negative values pass here and are raised below.
    luaL_argcheck(L, seconds == seconds && seconds < 1e9, 1, "a number of seconds");
    const bool repeating = lua_toboolean(L, 3) != 0;
    char site[256];
    definition_site(L, site, sizeof site);
    const char* text = nullptr;
    const int ref = action_argument(L, 2, &text);
    int id = 0;
    bool failed = false;
    try {
      script_engine& engine = engine_of(L);
      auto entry = std::make_shared<timer_entry>();
      entry->id = id = engine.next_id_++;
      entry->action = {text != nullptr ? text : "", ref, site};
      // Rounded to the nearest millisecond: 1.2345 s gives 1234.5 + 0.5 = 1235 ms. Anything under
      // shortest_timer_ms, including 0 or less, becomes shortest_timer_ms.
      entry->interval_ms = std::max<int64_t>(shortest_timer_ms, static_cast<int64_t>(seconds * 1000.0 + 0.5));
      entry->repeating = repeating;
      engine.timers_.place(*entry);
      engine.timers_.add(std::move(entry));
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // The flag carries the failure out of the try block, so luaL_error runs with no C++ object
    // live.
    if (failed) {
      luaL_unref(L, LUA_REGISTRYINDEX, ref);
      return luaL_error(L, "not enough memory");
    }
    lua_pushinteger(L, id);
    return 1;
  }

  static int on(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Only a function is accepted, so action_argument always returns a reference and unused stays
    // null.
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const auto event = script_event_from_name(name);
    if (!event) return luaL_error(L, "unknown event '%s' (login, disconnect, vitals, channel, kv)", name);
    char site[256];
    definition_site(L, site, sizeof site);
    const char* unused = nullptr;
    const int ref = action_argument(L, 2, &unused);
    int id = 0;
    try {
      script_engine& engine = engine_of(L);
      auto entry = std::make_shared<event_handler>();
      entry->id = id = engine.next_id_++;
      entry->event = *event;
      entry->action = {"", ref, site};
      engine.handlers_.add(std::move(entry));
    } catch (const std::bad_alloc&) {
      // Resetting id to 0 makes it the failure flag read below, so a registered handler's id must
      // never be 0.
      luaL_unref(L, LUA_REGISTRYINDEX, ref);
      id = 0;
    }
    if (id == 0) return luaL_error(L, "not enough memory");
    lua_pushinteger(L, id);
    return 1;
  }

  static int switch_items(lua_State* L, bool enabled) {
    lua_Integer id = 0;
    const char* group = "";
    // A string is always a group name, so "5" names a group, not id 5. Anything else must be an
    // integer, which luaL_checkinteger enforces.
    if (lua_type(L, 1) == LUA_TSTRING) {
      group = lua_tostring(L, 1);
      if (group[0] == '\0') return luaL_argerror(L, 1, "a group name cannot be empty");
    } else {
      id = luaL_checkinteger(L, 1);
    }
    script_engine& engine = engine_of(L);
    // Every list gets both keys, but one of them is always neutral: group "" when an id is given,
    // id 0 when a group is. The result is the sum of the four lists' counts.
    const int wanted = static_cast<int>(id);
    int count = engine.aliases_.set_enabled(wanted, group, enabled);
    count += engine.triggers_.set_enabled(wanted, group, enabled);
    count += engine.timers_.set_enabled_from_now(wanted, group, enabled);
    count += engine.handlers_.set_enabled(wanted, group, enabled);
    lua_pushinteger(L, count);
    return 1;
  }
  static int enable(lua_State* L) { return switch_items(L, true); }
  static int disable(lua_State* L) { return switch_items(L, false); }

  static int remove(lua_State* L) {
    const int id = static_cast<int>(luaL_checkinteger(L, 1));
    script_engine& engine = engine_of(L);
    int ref = LUA_NOREF;
    bool found = false;
    {
      // Ids are shared across the lists, so the first list holding the id wins and the rest are
      // not searched. The block releases the shared_ptr before any Lua call.
      std::shared_ptr<script_item> item = engine.aliases_.remove(id);
      if (!item) item = engine.triggers_.remove(id);
      if (!item) item = engine.timers_.remove(id);
      if (!item) item = engine.handlers_.remove(id);
      if (item) {
        found = true;
        ref = item->action.function_ref;
        // Cleared on the item so that nothing still holding it can use or free the same registry
        // slot again. Only a positive ref is freed below, which skips LUA_NOREF and LUA_REFNIL.
        item->action.function_ref = LUA_NOREF;
      }
    }
    // An item still running keeps its function on the stack; the reference can go now.
    if (ref > 0) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_pushboolean(L, found);
    return 1;
  }

  static int send(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    script_engine& engine = engine_of(L);
    // text points into argument 1, which stays on the stack through the host call, so the view
    // stays valid.
    call_host([&] { engine.host_.send(std::string_view(text, size)); });
    return 0;
  }

  static int command(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    engine_of(L).command_from_script(std::string_view(text, size));
    return 0;
  }

  static int echo(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    script_engine& engine = engine_of(L);
    call_host([&] { engine.host_.echo(std::string_view(text, size)); });
    return 0;
  }

  // print(...) as Lua's own, into the main output.
  static int print(lua_State* L) {
    // Each argument passes through luaL_tolstring, so __tostring and __name apply. Values are
    // joined by tabs, and no newline is added.
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
      if (i > 1) luaL_addchar(&buffer, '\t');
      luaL_tolstring(L, i, nullptr);
      luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    // The joined string stays on the stack until return, which keeps text valid during the echo.
    const char* text = lua_tolstring(L, -1, &size);
    script_engine& engine = engine_of(L);
    call_host([&] { engine.host_.echo(std::string_view(text, size)); });
    return 0;
  }

  static int speak(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    script_engine& engine = engine_of(L);
    call_host([&] { engine.host_.speak(std::string_view(text, size)); });
    return 0;
  }

  static int sound(lua_State* L) {
    size_t size = 0;
    const char* name = luaL_checklstring(L, 1, &size);
    script_engine& engine = engine_of(L);
    call_host([&] { engine.host_.play_sound(std::string_view(name, size)); });
    return 0;
  }
};

void lua_api::install(script_engine& engine) {
  lua_State* L = engine.lua().L();
  // The print registered here takes the place of the global that lua_state's sandbox clears, and
  // it writes through the host's echo.
  const luaL_Reg functions[] = {{"alias", lua_api_impl::alias},     {"trigger", lua_api_impl::trigger},
                                {"timer", lua_api_impl::timer},     {"on", lua_api_impl::on},
                                {"enable", lua_api_impl::enable},   {"disable", lua_api_impl::disable},
                                {"remove", lua_api_impl::remove},   {"send", lua_api_impl::send},
                                {"command", lua_api_impl::command}, {"echo", lua_api_impl::echo},
                                {"print", lua_api_impl::print},     {"speak", lua_api_impl::speak},
                                {"sound", lua_api_impl::sound},     {nullptr, nullptr}};
  lua_pushglobaltable(L);
  lua_pushlightuserdata(L, &engine);
  // Each function becomes a global closure over one shared upvalue, the engine pointer that
  // engine_of reads. Lua does not own the engine, so it must outlive any call to these globals.
  luaL_setfuncs(L, functions, 1);
  lua_pop(L, 1);
}
