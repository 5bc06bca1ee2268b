#include "client/widgets/fkey_buttons/fkey_buttons_part.h"

#include <wx/frame.h>

#include "client/dispatch/dispatch_router.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/fkey_buttons/fkey_buttons_window.h"

namespace {

class fkey_buttons_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    panel_ = std::make_unique<krel_fkey_manager>(&window.frame(), window);
  }
  void register_sinks(dispatch_router& router) override { router.widgets.fkey_buttons = panel_.get(); }
  void unregister_sinks(dispatch_router& router) override {
    if (router.widgets.fkey_buttons == panel_.get()) router.widgets.fkey_buttons = nullptr;
  }
  void describe_for_layout(layout_parts& parts) override { parts.fkey_panel = true; }
  void apply_layout(const layout_result& result) override {
    const layout_rect& r = result.fkey_panel;
    if (r.shown) panel_->set_rect(r.x, r.y, r.width, r.height);
    panel_->set_shown(r.shown);
  }

 private:
  // The buttons are children of the frame, which destroys them.
  std::unique_ptr<krel_fkey_manager> panel_;
};

}  // namespace

std::unique_ptr<main_window_part> make_fkey_buttons_part() { return std::make_unique<fkey_buttons_part>(); }
