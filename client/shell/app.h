// krel_gui_app: the toolkit's application object; its initialisation hook boots the client.
#pragma once

#include <wx/app.h>

class krel_gui_app : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
};

extern char launcher_version[257];
