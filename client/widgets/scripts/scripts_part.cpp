#include "client/widgets/scripts/scripts_part.h"

#include "client/config/config_directory.h"
#include "client/dispatch/dispatch_router.h"
#include "client/widgets/scripts/script_session.h"
#include "core/clock.h"

namespace {

class scripts_part : public main_window_part, public script_session_window {
 public:
  void create(main_window_services& window) override {
    window_ = &window;
    const char* dir = krel_client_config_directory();
    session_ = std::make_unique<script_session>(*this, dir ? dir : ".");
  }
  void attach(event_hub& events) override {
    for (auto& token : session_->subscribe(events)) subscriptions.push_back(std::move(token));
  }
  // After every part is up, so what the scripts echo or send has somewhere to go.
  void start() override {
    session_->start();
    window_->offer_scripts(session_.get(), session_.get());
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
    window_->offer_scripts(nullptr, nullptr);
    session_->save_variables();
    session_->stop();
  }

  // script_session_window
  output_display& main_output() override { return window_->router().main_output(); }
  void send_to_server(const char* text) override { window_->send_to_server(text); }
  void run_command(const char* text) override { window_->process_expanded_line(text, 1); }

 private:
  main_window_services* window_ = nullptr;
  std::unique_ptr<script_session> session_;
  bool released_ = false;
};

}  // namespace

std::unique_ptr<main_window_part> make_scripts_part() { return std::make_unique<scripts_part>(); }
