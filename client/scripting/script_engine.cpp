/*
 * Runs the player's Lua scripts for one session. It loads init.lua and a character's file into a
 * sandboxed lua_state, expands typed lines through aliases, runs triggers on server lines, fires
 * due timers and event handlers, and saves the var table. Every call into Lua goes through
 * protected_run with a small C function and a context struct passed as light userdata. Failures
 * become "Script error:" lines, which are kept for status_text and sent to the host. An
 * entry_guard counts nesting, and a reload or character load asked for during a callback is queued
 * until the outermost guard ends.
 */
#include "client/scripting/script_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "client/scripting/lua_api.h"
#include "core/files.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// report keeps only this many of the newest errors for status_text.
constexpr size_t kept_errors = 10;
constexpr size_t script_file_limit = 4u * 1024u * 1024u;

// A whole script file, or false when it is missing, unreadable or too large.
bool read_script_file(const std::string& path, std::string& text, bool* missing) {
  *missing = false;
  // missing is set only when the file cannot be opened; an absent file stays silent, while one
  // that exists but cannot be read is reported.
  FILE* file = krel_fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *missing = true;
    return false;
  }
  char buffer[65536];
  size_t got = 0;
  // Reading stops once text has passed the limit, so at most one 64 KiB chunk past 4 MB is held; a
  // 5 MB file stops at 4 MB plus 64 KiB, and the size test below returns false.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= script_file_limit) {
    text.append(buffer, got);
  }
  const bool ok = std::ferror(file) == 0 && text.size() <= script_file_limit;
  krel_fclose(file);
  return ok;
}

// Points at strings in run_file's frame, which outlive the protected run.
struct chunk_context {
  const std::string* text;
  const char* chunk_name;
};

int run_chunk(lua_State* L) {
  auto* context = static_cast<chunk_context*>(lua_touserdata(L, 1));
  // Mode "t" accepts source text only. A load error leaves its message on the stack, and lua_error
  // raises it, so syntax errors reach protected_run like runtime ones.
  if (luaL_loadbufferx(L, context->text->data(), context->text->size(), context->chunk_name, "t") != LUA_OK) {
    return lua_error(L);
  }
  // A runtime error here unwinds straight to protected_run, which holds the message handler.
  lua_call(L, 0, 0);
  return 0;
}

struct line_context {
  const std::string* expression;
  const std::string* statement;
  std::string* result;
};

// Runs "return CODE" when that compiles, CODE otherwise, and writes the results as text.
int run_line_chunk(lua_State* L) {
  auto* context = static_cast<line_context*>(lua_touserdata(L, 1));
  // The context is argument 1, so base is 1 and every value above it is a result of the chunk.
  const int base = lua_gettop(L);
  // Trying "return CODE" first lets "1+2" give 3. "x = 1" does not compile that way and falls back
  // to the statement form, whose error is the one raised if it fails too.
  if (luaL_loadbufferx(L, context->expression->data(), context->expression->size(), "=lua", "t") != LUA_OK) {
    // Drops the expression's compile message so the stack is back at base.
    lua_pop(L, 1);
    if (luaL_loadbufferx(L, context->statement->data(), context->statement->size(), "=lua", "t") != LUA_OK) {
      return lua_error(L);
    }
  }
  lua_call(L, 0, LUA_MULTRET);
  const int results = lua_gettop(L) - base;
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  // Each result goes through luaL_tolstring, which honours __tostring, and the results are joined
  // with tabs: "return 1, nil, 'a'" gives "1\tnil\ta", and no results give "".
  for (int i = 1; i <= results; ++i) {
    if (i > 1) luaL_addchar(&buffer, '\t');
    luaL_tolstring(L, base + i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  // Copied out now, because the joined string exists only on the Lua stack.
  context->result->assign(text, size);
  return 0;
}

}  // namespace

// What a function action is called with.
struct script_engine::call_arguments {
  std::string_view subject;                   // with groups: the m table is made from it
  const std::vector<match_span>* groups = nullptr;
  const compiled_pattern* pattern = nullptr;  // for the names of its groups
  // At most two strings; string_count says how many are passed. call_function passes, in order,
  // the match table, these strings and the vitals table, each only when present.
  std::string_view strings[2];
  int string_count = 0;
  const vitals_values* vitals = nullptr;
};

namespace {

struct function_context {
  // Registry reference of the Lua function to call.
  int ref;
  const void* arguments;
  std::string* returned;
};

}  // namespace

// Begins with an empty var, so the engine has a working state before any file is loaded.
script_engine::script_engine(script_host& host, const lua_limits& limits) : host_(host), limits_(limits) {
  start_state(var_value{});
}

script_engine::~script_engine() = default;

void script_engine::start_state(const var_value& variables) {
  // Every item's function reference is a key in the old state's registry, so the items go before
  // that state does. The old state is reset before the new one is made, so both never hold memory
  // at once.
  aliases_.clear();
  triggers_.clear();
  timers_.clear();
  handlers_.clear();
  prompt_pending_ = false;
  lua_.reset();
  lua_ = std::make_unique<lua_state>(limits_);
  struct install_context {
    script_engine* engine;
    const var_value* variables;
  } context{this, &variables};
  std::string error;
  // A captureless lambda converts to lua_CFunction. Installing the API and the var global inside
  // the protected run turns any failure there into a report.
  const bool ok = lua_->protected_run(
      [](lua_State* L) {
        auto* c = static_cast<install_context*>(lua_touserdata(L, 1));
        lua_api::install(*c->engine);
        push_var(L, *c->variables);
        lua_setglobal(L, "var");
        return 0;
      },
      &context, &error);
  if (!ok) report(error);
  register_stored_items();
}

void script_engine::report(std::string_view message) {
  std::string line = "Script error: ";
  line += message;
  errors_.push_back(line);
  while (errors_.size() > kept_errors) errors_.pop_front();
  // A host that throws is ignored, so reporting never raises into the code that reported.
  try {
    host_.error(line);
  } catch (...) {
  }
}

void script_engine::report_costly(const script_item& item) {
  report(item.action.site + ": pattern gave up on a line (too much backtracking); that line did not match");
}

std::string script_engine::variables_path() const { return config_dir_ + "/scripts/variables.lua"; }

void script_engine::run_file(const std::string& path, const std::string& shown_name) {
  // Covers the whole run, so a reload or character load requested from a callback during it waits
  // until it ends.
  entry_guard guard(*this);
  std::string text;
  bool missing = false;
  if (!read_script_file(path, text, &missing)) {
    // A missing file is passed over silently; only an existing file that cannot be read, or one
    // past 4 MB, is reported.
    if (!missing) report(shown_name + ":1: cannot read the file (missing permission, or larger than 4 MB)");
    return;
  }
  // The "@" prefix makes Lua treat the name as a file name, so messages read "init.lua:12: ...".
  const std::string chunk_name = "@" + shown_name;
  chunk_context context{&text, chunk_name.c_str()};
  std::string error;
  // While set, reload and load_character refuse outright instead of queueing.
  loading_ = true;
  // The top level gets file_time instead of the shorter callback limit.
  const bool ok = lua_->protected_run(run_chunk, &context, &error, limits_.file_time);
  loading_ = false;
  // A file that failed is listed as "name (error)" in status_text.
  loaded_files_.push_back(ok ? shown_name : shown_name + " (error)");
  if (!ok) report(error);
}

void script_engine::load_startup(const std::string& config_dir) {
  // Restarting would replace the lua_state that the running script is using.
  if (entry_depth_ > 0) {
    report(lua_->where() + ": the scripts cannot be started again from inside a script; use //reload");
    return;
  }
  config_dir_ = config_dir;
  loaded_files_.clear();
  var_value variables;
  std::string error;
  if (!load_variables_file(variables_path(), variables, &error)) {
    // Kept aside, so the next save does not write an empty table over what the player had.
    const std::string aside = variables_path() + ".bad";
    std::rename(variables_path().c_str(), aside.c_str());
    report("variables.lua:" + error + " (kept as variables.lua.bad; var starts empty)");
    variables = var_value{};
  }
  // var is set before init.lua runs, so init.lua sees the saved values.
  start_state(variables);
  run_file(config_dir_ + "/scripts/init.lua", "init.lua");
}

script_engine::entry_guard::~entry_guard() {
  // Only the outermost guard runs the queued work; inner guards just count down.
  if (--engine_.entry_depth_ > 0) return;
  // Each of these runs scripts again, which may ask for more; the counter is back at zero, so
  // they run at once this time.
  if (engine_.reload_pending_) {
    engine_.reload_pending_ = false;
    engine_.reload();
  }
  // Moved into a local list and then cleared, because a moved-from vector's contents are
  // unspecified; the loop then works on a list that nothing else touches.
  auto characters = std::move(engine_.pending_characters_);
  engine_.pending_characters_.clear();
  for (const auto& [dir, name] : characters) engine_.load_character(dir, name);
}

void script_engine::load_character(const std::string& config_dir, const std::string& name) {
  // A file's top level cannot switch characters; the call is dropped, not queued.
  if (loading_) {
    report(lua_->where() + ": a script file cannot load a character's scripts while it is being run; ignored");
    return;
  }
  if (entry_depth_ > 0) {
    pending_characters_.emplace_back(config_dir, name);
    return;
  }
  if (config_dir_.empty()) config_dir_ = config_dir;
  std::string lower;
  // Lowercased, so "Bob" and "bob" share bob.lua. A name that is empty, holds a slash or
  // backslash, or starts with '.' is dropped, which keeps the file directly in the scripts folder.
  for (unsigned char c : name) lower.push_back(static_cast<char>(std::tolower(c)));
  if (lower.empty() || lower.find_first_of("/\\") != std::string::npos || lower[0] == '.') return;
  if (!character_.empty()) {
    // A later login (a reconnect, another character) starts the scripts afresh with that
    // character's file, so no file runs twice into one state and the last one's aliases go.
    character_ = lower;
    reload();
    return;
  }
  character_ = lower;
  run_file(config_dir + "/scripts/" + lower + ".lua", lower + ".lua");
}

void script_engine::reload() {
  if (loading_) {
    report(lua_->where() + ": a script file cannot reload the scripts while it is being run; ignored");
    return;
  }
  if (entry_depth_ > 0) {
    reload_pending_ = true;
    return;
  }
  var_value variables;
  std::string error;
  // Takes var from the running state, so changes made since loading survive. If that fails, the
  // file is read again, and if that fails too, var starts empty.
  if (!take_variables(variables, &error)) {
    report("variables.lua:1: " + error + "; var is read again from the file");
    if (!load_variables_file(variables_path(), variables, &error)) variables = var_value{};
  }
  loaded_files_.clear();
  start_state(variables);
  // Before startup has set a folder, only the fresh empty state is made.
  if (config_dir_.empty()) return;
  run_file(config_dir_ + "/scripts/init.lua", "init.lua");
  if (!character_.empty()) run_file(config_dir_ + "/scripts/" + character_ + ".lua", character_ + ".lua");
}

std::string script_engine::run_line(std::string_view code) {
  entry_guard guard(*this);
  const std::string statement(code);
  // Both forms are built here because run_line_chunk tries the expression first.
  const std::string expression = "return " + statement;
  std::string result;
  line_context context{&expression, &statement, &result};
  std::string error;
  if (!lua_->protected_run(run_line_chunk, &context, &error)) {
    report(error);
    return "";
  }
  return result;
}

std::string script_engine::status_text() const {
  std::string text = "Script files: ";
  if (loaded_files_.empty()) text += "none";
  for (size_t i = 0; i < loaded_files_.size(); ++i) text += (i > 0 ? ", " : "") + loaded_files_[i];
  text += "\nAliases: " + std::to_string(aliases_.size()) + ", triggers: " + std::to_string(triggers_.size()) +
          ", timers: " + std::to_string(timers_.size()) + "\n";
  char memory[96];
  // With the 64 MB default and 3 MiB in use, this prints "Script memory: 3.0 MB of 64 MB".
  std::snprintf(memory, sizeof memory, "Script memory: %.1f MB of %.0f MB\n",
                static_cast<double>(lua_->memory_used()) / 1048576.0,
                static_cast<double>(limits_.memory_bytes) / 1048576.0);
  text += memory;
  if (errors_.empty()) {
    text += "No script errors.\n";
  } else {
    text += "Last errors:\n";
    for (const auto& error : errors_) text += "  " + error + "\n";
  }
  return text;
}

bool script_engine::take_variables(var_value& out, std::string* error) {
  struct take_context {
    var_value* out;
    std::string* error;
    bool ok;
  } context{&out, error, false};
  std::string lua_error;
  const bool ran = lua_->protected_run(
      [](lua_State* L) {
        auto* c = static_cast<take_context*>(lua_touserdata(L, 1));
        lua_getglobal(L, "var");
        // A nil var counts as an empty table. A non-table leaves ok false even though the run
        // itself succeeded.
        if (lua_isnil(L, -1)) {
          *c->out = var_value{};
          c->ok = true;
          return 0;
        }
        if (!lua_istable(L, -1)) {
          *c->error = "var must be a table";
          return 0;
        }
        c->ok = lua_to_var(L, -1, *c->out, c->error);
        return 0;
      },
      &context, &lua_error);
  // A Lua error during the run replaces error with protected_run's message. Otherwise error keeps
  // what the table check or lua_to_var wrote.
  if (!ran && error != nullptr) *error = lua_error;
  return ran && context.ok;
}

bool script_engine::save_variables() {
  // Nothing is saved before startup has set the folder.
  if (config_dir_.empty()) return false;
  var_value variables;
  std::string error;
  if (!take_variables(variables, &error)) {
    report("variables.lua:1: not saved: " + error);
    return false;
  }
  const std::string folder = config_dir_ + "/scripts";
  // Makes the folder, owner-only (0700), before the file is written.
  krel_recursive_mkdir(folder.c_str(), 0700, nullptr);
  if (!save_variables_file(variables_path(), variables, &error)) {
    report("variables.lua:1: not saved: " + error);
    return false;
  }
  return true;
}

bool script_engine::call_function(const script_item& item, const call_arguments& arguments, std::string* returned) {
  // A text action has nothing to call and counts as success.
  if (!item.action.is_function()) return true;
  function_context context{item.action.function_ref, &arguments, returned};
  std::string error;
  const bool ok = lua_->protected_run(
      [](lua_State* L) {
        auto* c = static_cast<function_context*>(lua_touserdata(L, 1));
        const auto& a = *static_cast<const call_arguments*>(c->arguments);
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->ref);
        int count = 0;
        if (a.groups != nullptr) {
          // m[0] is the whole match and m[1..] are the groups; a group that took no part is ""
          // rather than nil, so it is still a string.
          lua_createtable(L, static_cast<int>(a.groups->size()), 0);
          for (size_t i = 0; i < a.groups->size(); ++i) {
            const match_span& g = (*a.groups)[i];
            if (g.set && g.end <= a.subject.size()) {
              lua_pushlstring(L, a.subject.data() + g.start, g.end - g.start);
            } else {
              lua_pushliteral(L, "");
            }
            lua_rawseti(L, -2, static_cast<lua_Integer>(i));
          }
          if (a.pattern != nullptr) {
            // Named groups become fields copied from their numbered entry: with (?<who>\w+) as
            // group 1, m.who equals m[1].
            for (const auto& [name, group] : a.pattern->names()) {
              lua_rawgeti(L, -1, static_cast<lua_Integer>(group));
              lua_setfield(L, -2, name.c_str());
            }
          }
          ++count;
        }
        for (int i = 0; i < a.string_count; ++i) {
          lua_pushlstring(L, a.strings[i].data(), a.strings[i].size());
          ++count;
        }
        if (a.vitals != nullptr) {
          lua_createtable(L, 0, 6);
          const std::pair<const char*, int> fields[] = {
              {"hp", a.vitals->hp},       {"max_hp", a.vitals->max_hp}, {"mana", a.vitals->mana},
              {"max_mana", a.vitals->max_mana}, {"moves", a.vitals->moves}, {"max_moves", a.vitals->max_moves}};
          for (const auto& [name, value] : fields) {
            lua_pushinteger(L, value);
            lua_setfield(L, -2, name);
          }
          ++count;
        }
        lua_call(L, count, 1);
        // One result is kept, and only a real string is copied (lua_type rules out numbers), so
        // returning nil or a number gives no text.
        if (c->returned != nullptr && lua_type(L, -1) == LUA_TSTRING) {
          size_t size = 0;
          const char* text = lua_tolstring(L, -1, &size);
          c->returned->assign(text, size);
        }
        return 0;
      },
      &context, &error);
  // The error is reported here; callers only learn from the result whether the action ran.
  if (!ok) report(error);
  return ok;
}

void script_engine::expand(std::string_view line, int depth, std::vector<std::string>& out) {
  // Only the outermost expand resets the abort flag and command count. An alias function that
  // sends commands through command_from_script nests here and shares them, so the limit covers
  // everything one typed line produces.
  if (expansion_nesting_ == 0) {
    expansion_aborted_ = false;
    expansion_commands_ = 0;
  }
  ++expansion_nesting_;
  const size_t first = out.size();
  expand_step(line, depth, out);
  --expansion_nesting_;
  // When aborted, every command this call added is dropped, so the typed line sends nothing.
  if (expansion_aborted_) out.resize(first);
}

void script_engine::expand_step(std::string_view line, int depth, std::vector<std::string>& out) {
  if (expansion_aborted_) return;
  std::vector<match_span> groups;
  std::vector<std::shared_ptr<alias_entry>> costly;
  const std::shared_ptr<alias_entry> alias = aliases_.find(line, groups, costly);
  for (const auto& item : costly) report_costly(*item);
  if (!alias) {
    // Counts finished commands only, not alias steps.
    if (++expansion_commands_ > alias_command_limit) {
      expansion_aborted_ = true;
      report(expansion_site_ + ": a typed line became more than " + std::to_string(alias_command_limit) +
             " commands through aliases; none of them was sent");
      return;
    }
    out.emplace_back(line);
    return;
  }
  // An alias whose text leads back to itself recurses until depth reaches alias_depth_limit, which
  // aborts the whole line.
  if (depth >= alias_depth_limit) {
    expansion_aborted_ = true;
    report(alias->action.site + ": alias expands more than " + std::to_string(alias_depth_limit) +
           " levels deep (at '" + std::string(line) + "'); the typed line was dropped");
    return;
  }
  // Kept for the command-limit message, which is raised at a line no alias matched.
  expansion_site_ = alias->action.site;
  std::vector<std::string> lines;
  if (alias->action.is_function()) {
    call_arguments arguments;
    arguments.subject = line;
    arguments.groups = &groups;
    arguments.pattern = alias->pattern.get();
    std::string returned;
    // Commands the function sends through command_from_script expand from depth + 1, so the depth
    // limit holds across Lua too; the saved depth is restored for the next sibling line.
    const int saved = expansion_depth_;
    expansion_depth_ = depth + 1;
    call_function(*alias, arguments, &returned);
    expansion_depth_ = saved;
    // The returned text goes through action_lines with an empty subject and no groups.
    lines = action_lines(returned, "", {});
  } else {
    lines = action_lines(alias->action.text, line, groups);
  }
  // Each produced line is expanded one level deeper, in order, so out keeps the command order.
  for (const auto& next : lines) expand_step(next, depth + 1, out);
}

std::vector<std::string> script_engine::expand_typed_line(std::string_view line) {
  entry_guard guard(*this);
  std::vector<std::string> out;
  expand(line, 0, out);
  return out;
}

void script_engine::run_commands(const std::vector<std::string>& lines) {
  for (const auto& line : lines) command_from_script(line);
}

void script_engine::command_from_script(std::string_view text) {
  std::vector<std::string> commands;
  // expansion_depth_ carries the depth of any alias function now running. Host exceptions are
  // ignored, so one failed command does not stop the rest.
  expand(text, expansion_depth_, commands);
  for (const auto& command : commands) {
    try {
      host_.command(command);
    } catch (...) {
    }
  }
}

line_result script_engine::process_line(std::string_view line, bool is_prompt) {
  entry_guard guard(*this);
  // A prompt repeated while pending returns the cached result without running the triggers again.
  // For example, "<100hp>" as a prompt and then "<100hp>" again reuse the first result; a repeat
  // not flagged as a prompt also ends the pending state.
  if (prompt_pending_ && line == last_prompt_) {
    if (!is_prompt) prompt_pending_ = false;
    return last_prompt_result_;
  }
  prompt_pending_ = false;
  line_result result;
  triggers_.match(line, hits_);
  // The hits are copied: an action may add or remove triggers, and may even reach this function
  // again through the host.
  const std::vector<trigger_hit> hits = std::move(hits_);
  hits_.clear();
  for (const auto& hit : hits) {
    trigger_entry& trigger = *hit.trigger;
    if (hit.too_costly) {
      report_costly(trigger);
      continue;
    }
    if (trigger.removed || !trigger.enabled) continue;  // switched off by an earlier action
    const trigger_options& options = trigger.options;
    // Hits combine: any gag gags, speech stays only if every trigger allows it, and any notify
    // notifies.
    result.gag = result.gag || options.gag;
    result.speak = result.speak && options.speak;
    result.notify = result.notify || options.notify;
    // Colour covers the whole match span only.
    if (!options.color.empty() && !hit.groups.empty() && hit.groups[0].set) {
      result.colours.push_back({hit.groups[0].start, hit.groups[0].end, options.color});
    }
    if (!options.sound.empty()) {
      try {
        host_.play_sound(options.sound);
      } catch (...) {
      }
    }
    // Removed before its action runs, so a re-entry through the host cannot hit it again; its
    // function reference is released only after the call.
    if (options.once) triggers_.remove(trigger.id);
    if (trigger.action.is_function()) {
      call_arguments arguments;
      arguments.subject = line;
      arguments.groups = &hit.groups;
      arguments.pattern = trigger.pattern.get();
      arguments.strings[0] = line;
      arguments.string_count = 1;
      call_function(trigger, arguments, nullptr);
      // References above zero are live registry slots; LUA_NOREF marks this one as released.
      if (options.once && trigger.action.function_ref > 0) {
        luaL_unref(lua_->L(), LUA_REGISTRYINDEX, trigger.action.function_ref);
        trigger.action.function_ref = LUA_NOREF;
      }
    } else {
      // A text trigger's commands go through alias expansion like typed ones.
      run_commands(action_lines(trigger.action.text, line, hit.groups));
    }
  }
  // Cached after every action has run, so a repeated prompt gets the combined result.
  if (is_prompt) {
    prompt_pending_ = true;
    last_prompt_.assign(line);
    last_prompt_result_ = result;
  }
  return result;
}

void script_engine::run_timers(int64_t now_ms) {
  entry_guard guard(*this);
  // The loop works on the list take_due returned, so actions that add or remove timers do not
  // change it.
  const auto due = timers_.take_due(now_ms);
  for (const auto& timer : due) {
    // A removed timer is skipped only when it repeats; a one-shot timer already taken as due still
    // runs.
    if (timer->removed && timer->repeating) continue;  // removed by an earlier timer's action
    if (!timer->enabled) continue;
    if (timer->action.is_function()) {
      call_function(*timer, call_arguments{}, nullptr);
    } else {
      run_commands(action_lines(timer->action.text, "", {}));
    }
    // A one-shot function timer releases its registry reference once it has run.
    if (!timer->repeating && timer->action.function_ref > 0) {
      luaL_unref(lua_->L(), LUA_REGISTRYINDEX, timer->action.function_ref);
      timer->action.function_ref = LUA_NOREF;
    }
  }
}

void script_engine::fire(script_event event, const call_arguments& arguments) {
  entry_guard guard(*this);
  // auto makes a copy, so handlers added or removed by an action do not change this loop; removed
  // ones are checked for each handler.
  const auto handlers = handlers_.items();
  for (const auto& handler : handlers) {
    if (handler->event != event || handler->removed || !handler->enabled) continue;
    call_function(*handler, arguments, nullptr);
  }
}

// Login handlers get the name and disconnect handlers nothing. Vitals handlers get one table
// holding hp, max_hp, mana, max_mana, moves and max_moves. Channel and kv handlers get two
// strings.
void script_engine::fire_login(std::string_view name) {
  call_arguments arguments;
  arguments.strings[0] = name;
  arguments.string_count = 1;
  fire(script_event::login, arguments);
}

void script_engine::fire_disconnect() { fire(script_event::disconnect, call_arguments{}); }

void script_engine::fire_vitals(const vitals_values& vitals) {
  call_arguments arguments;
  arguments.vitals = &vitals;
  fire(script_event::vitals, arguments);
}

void script_engine::fire_channel(std::string_view channel, std::string_view text) {
  call_arguments arguments;
  arguments.strings[0] = channel;
  arguments.strings[1] = text;
  arguments.string_count = 2;
  fire(script_event::channel, arguments);
}

void script_engine::fire_kv(std::string_view key, std::string_view value) {
  call_arguments arguments;
  arguments.strings[0] = key;
  arguments.strings[1] = value;
  arguments.string_count = 2;
  fire(script_event::kv, arguments);
}
