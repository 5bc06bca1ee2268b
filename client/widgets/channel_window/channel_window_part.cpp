#include "client/widgets/channel_window/channel_window_part.h"

#include <wx/frame.h>

#include "client/dispatch/dispatch_router.h"
#include "client/layout/main_window_layout.h"
#include "client/widgets/channel_window/channel_window.h"

namespace {

class channel_window_part : public main_window_part {
 public:
  void create(main_window_services& window) override {
    channels_ = std::make_unique<krel_channel_window>(&window.frame(), window);
    channels_->set_shown(false);
  }
  void register_sinks(dispatch_router& router) override { router.widgets.channels = channels_.get(); }
  void unregister_sinks(dispatch_router& router) override {
    if (router.widgets.channels == channels_.get()) router.widgets.channels = nullptr;
  }
  void describe_for_layout(layout_parts& parts) override { parts.channel_window = true; }
  void apply_layout(const layout_result& result) override {
    const layout_rect& r = result.channel_window;
    if (r.shown) channels_->set_rect(r.x, r.y, r.width, r.height);
    channels_->set_shown(r.shown);
  }

 private:
  // Buttons and displays are children of the frame, which destroys them.
  std::unique_ptr<krel_channel_window> channels_;
};

}  // namespace

std::unique_ptr<main_window_part> make_channel_window_part() { return std::make_unique<channel_window_part>(); }
