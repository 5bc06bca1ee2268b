#include "client/widgets/scripts/scripts_part.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include "client/config/character_config.h"
#include "client/config/tconfig.h"
#include "client/display/output_display.h"
#include "client/dispatch/dispatch_router.h"
#include "client/widgets/scripts/script_items_dialog.h"
#include "client/widgets/scripts/script_session.h"
#include "core/clock.h"

namespace {

class scripts_part : public main_window_part, public script_session_window {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    const char* dir = window.system_config().config_directory();
    session_ = std::make_unique<script_session>(*this, dir ? dir : ".");
    add_menu_item(window.frame());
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
    window_->frame().Unbind(wxEVT_MENU, &scripts_part::edit_items, this, edit_items_id_);
    window_->offer_scripts(nullptr, nullptr);
    session_->save_variables();
    session_->stop();
  }

  // script_session_window
  output_display& main_output() override { return window_->router().main_output(); }
  void send_to_server(const char* text) override { window_->send_to_server(text); }
  void run_command(const char* text) override { window_->process_expanded_line(text, 1); }

 private:
  // The dialog is this part's own entry of the Scripts menu, under an identifier given out here.
  void add_menu_item(wxFrame& frame) {
    wxMenuBar* bar = frame.GetMenuBar();
    const int index = bar ? bar->FindMenu("Scripts") : wxNOT_FOUND;
    if (index == wxNOT_FOUND) return;
    edit_items_id_ = wxWindow::NewControlId();
    bar->GetMenu(static_cast<size_t>(index))->Append(edit_items_id_, "&Aliases and Triggers...");
    frame.Bind(wxEVT_MENU, &scripts_part::edit_items, this, edit_items_id_);
  }

  // OK: the character configuration keeps the lists (saved at once) and the engine runs them
  // from now on, in place of the ones it had.
  void edit_items(wxCommandEvent&) {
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
  int edit_items_id_ = wxID_NONE;
  std::unique_ptr<script_session> session_;
  bool released_ = false;
};

}  // namespace

std::unique_ptr<main_window_part> make_scripts_part() { return std::make_unique<scripts_part>(); }
