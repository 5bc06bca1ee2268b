// krel_gui_app: the toolkit's application object; its initialisation hook boots the client.
#pragma once

#include <wx/app.h>

#include <memory>

struct client_context;
class krel_updater_stop_signal;

class krel_gui_app : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
  ~krel_gui_app() override;

 private:
  // Made at boot, before the main window; the toolkit destroys the windows before the application.
  std::unique_ptr<client_context> context_;
  // The soundpack updater thread's stop signal, for the exit; null when it did not start.
  std::shared_ptr<krel_updater_stop_signal> updater_stop_;
};
