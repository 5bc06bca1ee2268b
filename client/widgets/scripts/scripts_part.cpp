#include "client/widgets/scripts/scripts_part.h"

#include <wx/frame.h>

#include <optional>

#include "client/config/character_config.h"
#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/display/output_display.h"
#include "client/dispatch/dispatch_router.h"
#include "client/widget_base/part_menu_item.h"
#include "client/widgets/scripts/script_items_dialog.h"
#include "client/widgets/scripts/script_session.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/string_buffer.h"

namespace {

class scripts_part : public main_window_part, public script_session_window {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    const char* dir = window.system_config().config_directory();
    session_ = std::make_unique<script_session>(*this, dir ? dir : ".");
    add_menu_items(window.frame());
  }
  void attach(event_hub& events) override {
    for (auto& token : session_->subscribe(events)) subscriptions.push_back(std::move(token));
  }
  // After every part is up, so what the scripts echo or send has somewhere to go.
  void start() override {
    session_->engine().set_stored_items(window_->config().current().scripts);
    session_->start();
    window_->offer_scripts(session_.get(), session_.get());
  }
  // A character's configuration became current (its login): its own aliases, triggers and timers.
  void apply_all_settings(const character_config& config) override {
    if (session_ && !released_) session_->engine().set_stored_items(config.scripts);
  }
  void after_main_loop() override {
    if (!released_) session_->tick(now_ms());
  }
  void store_geometry() override {
    if (!released_) session_->save_variables();
  }
  void release() override {
    if (released_) return;
    released_ = true;
    for (auto& item : menu_items_) item.reset();
    window_->offer_scripts(nullptr, nullptr);
    session_->save_variables();
    session_->stop();
  }

  // script_session_window
  output_display& main_output() override { return window_->router().main_output(); }
  void send_to_server(const char* text) override { window_->send_to_server(text); }
  void run_command(const char* text) override { window_->process_expanded_line(text, 1); }

 private:
  // The Scripts menu, which the menu bar keeps empty for this part: run the files again, open
  // their folder to edit them, edit the stored aliases, triggers and timers.
  void add_menu_items(wxFrame& frame) {
    menu_items_[0].emplace(frame, "Scripts", "&Reload Scripts", [this] { window_->process_command_line("//reload", 0); },
                           wxString(), part_menu_kind::command);
    menu_items_[1].emplace(frame, "Scripts", "&Open Scripts Folder", [this] { open_folder(); }, wxString(),
                           part_menu_kind::command);
    menu_items_[2].emplace(frame, "Scripts", "&Aliases and Triggers...", [this] { edit_items(); }, wxString(),
                           part_menu_kind::command);
  }

  // The folder is made (owner-only, like the configuration directory) when it is not there yet,
  // so a new player finds where init.lua goes.
  void open_folder() {
    const char* config = window_->system_config().config_directory();
    krel_string_buffer folder(config ? config : ".");
    folder.append("/scripts");
    krel_string_buffer error;
    if (!krel_recursive_mkdir(folder.text(), 0700, &error)) {
      krel_string_buffer message("Unable to make the scripts folder '");
      message.append(folder.text()).append("': ").append(error.text());
      write_message_block(main_output(), message.text());
      return;
    }
    krel_string_buffer url("file://");
    url.append(folder.text());
    window_->open_url(url.text());
    krel_string_buffer message("Opening the scripts folder ");
    message.append(folder.text()).append(" ...");
    write_message_block(main_output(), message.text());
  }

  // OK: the character configuration keeps the lists (saved at once) and the engine runs them
  // from now on, in place of the ones it had.
  void edit_items() {
    TConfig& configuration = window_->config();
    character_config& config = configuration.current();
    std::optional<script_items> edited = edit_script_items(&window_->frame(), config.scripts);
    if (!edited || released_) return;
    config.scripts = std::move(*edited);
    configuration.save_character_config_file();
    script_engine& engine = session_->engine();
    engine.set_stored_items(config.scripts);
    std::string text = "\nAliases and Triggers: " + std::to_string(config.scripts.aliases.size()) + " aliases, " +
                       std::to_string(config.scripts.triggers.size()) + " triggers, " +
                       std::to_string(config.scripts.timers.size()) + " timers";
    text += config.name.empty() ? " (for this session only: no character has logged in yet)." : ", saved.";
    output_display& out = main_output();
    out.reset_colors();
    out.write_ansi_text(text.data(), static_cast<int>(text.size()));
    out.refresh_display();
  }

  main_window_services* window_ = nullptr;
  std::optional<part_menu_item> menu_items_[3];
  std::unique_ptr<script_session> session_;
  bool released_ = false;
};

}  // namespace

std::unique_ptr<main_window_part> make_scripts_part() { return std::make_unique<scripts_part>(); }
