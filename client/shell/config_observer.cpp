#include "client/shell/config_observer.h"

#include "client/shell/main_window.h"

namespace {

class main_window_observer : public character_config_observer {
 public:
  void layout_requested() override {
    if (main_window) main_window->layout_pending = true;
  }
  void status_report_requested() override {
    if (main_window) main_window->status_report_pending = true;
  }
};

}  // namespace

character_config_observer& main_window_config_observer() {
  static main_window_observer observer;
  return observer;
}
