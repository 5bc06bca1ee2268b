#include "client/widgets/hint_buttons/hint_buttons_part.h"

#include <wx/frame.h>

#include "client/dispatch/dispatch_router.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/hint_buttons/hint_buttons_window.h"

namespace {

class hint_buttons_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    panel_ = std::make_unique<krel_hint_buttons>(&window.frame(), window);
  }
  void register_sinks(dispatch_router& router) override { router.widgets.hint_buttons = panel_.get(); }
  void unregister_sinks(dispatch_router& router) override {
    if (router.widgets.hint_buttons == panel_.get()) router.widgets.hint_buttons = nullptr;
  }
  void describe_for_layout(layout_parts& parts) override { parts.hint_panel = true; }
  // Logging in clears the buttons of the connection before ("Connect", "Quit"); the server then
  // defines its own.
  void play_state_changed(play_state state) override {
    if (state == play_state::playing && last_state_ != play_state::playing) panel_->reset_all();
    last_state_ = state;
  }
  void apply_layout(const layout_result& result) override {
    const layout_rect& r = result.hint_panel;
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    if (r.shown != panel_->shown() || r.shown) panel_->set_shown(r.shown);
  }

 private:
  // The buttons themselves are children of the frame, which destroys them.
  std::unique_ptr<krel_hint_buttons> panel_;
  play_state last_state_ = play_state::disconnected;
};

}  // namespace

std::unique_ptr<main_window_part> make_hint_buttons_part() { return std::make_unique<hint_buttons_part>(); }
