#include "client/widgets/popups/popups_part.h"

#include <wx/frame.h>

#include "client/dispatch/dispatch_router.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/popups/popup_windows.h"

namespace {

class popups_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    manager_ = std::make_unique<krel_popup_manager>(&window.frame(), window);
  }
  void register_sinks(dispatch_router& router) override {
    router_ = &router;
    router.widgets.popups = manager_.get();
  }
  void unregister_sinks(dispatch_router& router) override {
    if (router.widgets.popups == manager_.get()) router.widgets.popups = nullptr;
    router_ = nullptr;
  }
  void describe_for_layout(layout_parts& parts) override { parts.popup_buttons = true; }
  void apply_layout(const layout_result& result) override {
    const layout_rect& r = result.popup_buttons;
    if (r.shown) manager_->set_rect(r.x, r.y, r.width, r.height);
    manager_->set_shown(r.shown);
  }
  void store_geometry() override { manager_->save_geometry(); }
  void release() override {
    // The output target leaves the popup displays before they go.
    if (router_) router_->destroy_all_popups();
    else manager_->destroy_all();
  }
  krel_popup_manager* manager() { return manager_.get(); }

 private:
  std::unique_ptr<krel_popup_manager> manager_;
  dispatch_router* router_ = nullptr;
};

}  // namespace

std::unique_ptr<main_window_part> make_popups_part() { return std::make_unique<popups_part>(); }

krel_popup_manager* popup_manager_of(main_window_part& part) {
  auto* p = dynamic_cast<popups_part*>(&part);
  return p ? p->manager() : nullptr;
}
