// The scripting engine the client drives: it loads the scripts folder, expands typed lines,
// matches server lines, runs timers on the client's tick and passes typed events to handlers.
// Everything a script does to the session goes through the script_host given at construction.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/script_items.h"
#include "client/scripting/alias.h"
#include "client/scripting/events.h"
#include "client/scripting/lua_state.h"
#include "client/scripting/script_host.h"
#include "client/scripting/timer.h"
#include "client/scripting/trigger.h"
#include "client/scripting/variables.h"

struct colour_span {
  size_t start = 0;  // byte range in the line given to process_line
  size_t end = 0;
  std::string colour;  // a colour name or "#rrggbb"
};

struct line_result {
  bool gag = false;     // not shown, logged or spoken
  bool speak = true;
  bool notify = false;  // a desktop notification with the line
  std::vector<colour_span> colours;
};

class script_engine {
 public:
  explicit script_engine(script_host& host, const lua_limits& limits = {});
  ~script_engine();
  script_engine(const script_engine&) = delete;
  script_engine& operator=(const script_engine&) = delete;

  // <dir>/scripts/variables.lua, then <dir>/scripts/init.lua (either may be missing).
  void load_startup(const std::string& config_dir);
  // <dir>/scripts/<name in lower case>.lua, when it exists. Once a character's file has run, a
  // later call is a reload with the new character's file instead. Like reload, it waits for a
  // running script to return.
  void load_character(const std::string& config_dir, const std::string& name);
  // Drops every alias, trigger, timer, handler and global, keeps var, and runs the files again.
  // Asked for from inside a script (a trigger running "//reload" through the host), it waits
  // until the engine call that ran the script returns.
  void reload();
  // Runs one line of Lua; the text of what it returns (values joined by tabs). An error goes to
  // the host and gives "".
  std::string run_line(std::string_view code);
  // The aliases, triggers and timers of the character configuration: registered at once in place
  // of the ones given before, and again after every reload, ahead of the script files' own (so
  // an alias made in the dialog wins over a file's alias for the same line). Their patterns and
  // commands stay data: nothing of them is run as Lua.
  void set_stored_items(const script_items& items);
  // For //scripts: files loaded, counts of aliases, triggers and timers, the last errors.
  std::string status_text() const;
  // Writes var to <dir>/scripts/variables.lua; false (and an error to the host) when it cannot.
  bool save_variables();

  // The commands to send for a typed line after alias expansion.
  std::vector<std::string> expand_typed_line(std::string_view line);
  // One line of server text without colour codes. A prompt (the unterminated last line of a read
  // pass) is matched once: the same prompt again, unterminated or completed, gets the first
  // result back without acting twice.
  line_result process_line(std::string_view line, bool is_prompt);
  void run_timers(int64_t now_ms);

  void fire_login(std::string_view name);
  void fire_disconnect();
  void fire_vitals(const vitals_values& vitals);
  void fire_channel(std::string_view channel, std::string_view text);
  void fire_kv(std::string_view key, std::string_view value);

  size_t alias_count() const { return aliases_.size(); }
  size_t trigger_count() const { return triggers_.size(); }
  size_t timer_count() const { return timers_.size(); }
  const std::deque<std::string>& recent_errors() const { return errors_; }
  lua_state& lua() { return *lua_; }

 private:
  friend struct lua_api;
  // Counts nested engine calls; the outermost one, on its way out, does a reload or a
  // character load that a script asked for (the Lua state cannot be replaced under it).
  class entry_guard {
   public:
    explicit entry_guard(script_engine& engine) : engine_(engine) { ++engine_.entry_depth_; }
    ~entry_guard();
    entry_guard(const entry_guard&) = delete;
    entry_guard& operator=(const entry_guard&) = delete;

   private:
    script_engine& engine_;
  };
  friend struct lua_api_impl;

  void start_state(const var_value& variables);
  void register_stored_items();
  void run_file(const std::string& path, const std::string& shown_name);
  void report(std::string_view message);  // "FILE:LINE: MESSAGE" -> "Script error: ..."
  void report_costly(const script_item& item);
  void command_from_script(std::string_view text);
  void expand(std::string_view line, int depth, std::vector<std::string>& out);
  void expand_step(std::string_view line, int depth, std::vector<std::string>& out);
  // Runs an action: text lines run as typed commands; a function gets its arguments pushed by
  // push_arguments. A string the function returns is returned in returned.
  struct call_arguments;
  bool call_function(const script_item& item, const call_arguments& arguments, std::string* returned);
  void run_commands(const std::vector<std::string>& lines);
  void fire(script_event event, const call_arguments& arguments);
  bool take_variables(var_value& out, std::string* error);
  std::string variables_path() const;

  script_host& host_;
  lua_limits limits_;
  std::unique_ptr<lua_state> lua_;
  alias_list aliases_;
  trigger_list triggers_;
  timer_list timers_;
  event_handlers handlers_;
  int next_id_ = 1;
  int expansion_depth_ = 0;
  // One typed line's expansion, nested calls included: a loop or a flood ends all of it.
  int expansion_nesting_ = 0;
  bool expansion_aborted_ = false;
  size_t expansion_commands_ = 0;
  std::string expansion_site_;  // the alias that expanded last, for the flood message

  script_items stored_;
  std::vector<int> stored_ids_;  // what register_stored_items added to the lists

  std::string config_dir_;
  std::string character_;
  std::vector<std::string> loaded_files_;
  std::deque<std::string> errors_;

  int entry_depth_ = 0;
  bool reload_pending_ = false;
  bool loading_ = false;  // a script file's top level is running
  std::vector<std::pair<std::string, std::string>> pending_characters_;  // dir, name

  bool prompt_pending_ = false;
  std::string last_prompt_;
  line_result last_prompt_result_;
  std::vector<trigger_hit> hits_;
};
