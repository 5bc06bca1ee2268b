// script_session: the session's one script engine joined to the client. What scripts do reaches
// the main output, the server and the command entry through script_session_window; typed lines
// reach the aliases and the script commands through command_scripts, the server's lines reach
// the triggers through server_line_hook, and the client's events reach the handlers through the
// event hub. No window code: the scripts part gives it the main window's services.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/commands/command_interfaces.h"
#include "client/connection/server_line_filter.h"
#include "client/events/event_hub.h"
#include "client/scripting/script_engine.h"
#include "client/scripting/script_host.h"

class output_display;

class script_session_window {
 public:
  virtual ~script_session_window() = default;
  virtual output_display& main_output() = 0;
  // Raw text for the server, without echo; dropped while not connected.
  virtual void send_to_server(const char* text) = 0;
  // A command whose aliases are expanded already, run as if typed: "//" commands run, the rest
  // is echoed and sent.
  virtual void run_command(const char* text) = 0;
};

class script_session : public script_host, public command_scripts, public server_line_hook {
 public:
  // config_dir: where the "scripts" folder is.
  script_session(script_session_window& window, std::string config_dir, const lua_limits& limits = {});
  ~script_session() override;

  // Subscribes the handlers' events; the tokens end with the returned list.
  std::vector<event_hub::subscription> subscribe(event_hub& events);
  // scripts/init.lua, its variables first.
  void start();
  void tick(int64_t now_ms) { engine_->run_timers(now_ms); }
  void save_variables() { engine_->save_variables(); }
  // After this nothing a script does reaches the window any more (the window is going).
  void stop();

  script_engine& engine() { return *engine_; }

  // script_host
  void send(std::string_view text) override;
  void command(std::string_view text) override;
  void echo(std::string_view text) override;
  void speak(std::string_view text) override;
  void play_sound(std::string_view name) override;
  void error(std::string_view text) override;

  // command_scripts
  std::vector<std::string> expand_typed_line(const char* text) override;
  void reload() override;
  void show_status() override;
  void run_lua(const char* code) override;

  // server_line_hook
  // The lines are cut while a trigger or a subscriber of the judged lines wants them.
  bool wants_lines() override;
  void server_line(std::string_view plain, bool prompt, server_line_verdict& verdict) override;

 private:
  void write_block(std::string_view text);

  script_session_window& window_;
  std::string config_dir_;
  event_hub* events_ = nullptr;
  bool stopped_ = false;
  std::unique_ptr<script_engine> engine_;
};
