// Sound as a part of the main window: the output starts once the window is up (when the system
// audio switch is on) and is released before the window goes; the server's sound names and the
// map's wall bump reach the soundpack and the mixer as events.
#pragma once

#include "client/widgets/main_window_part.h"

class client_sound;
class krel_client_system_config;

class audio_part : public main_window_part {
 public:
  // sound and system (whose audio switch it follows) outlive the part.
  audio_part(client_sound& sound, krel_client_system_config& system) : sound_(sound), system_(system) {}
  void create(main_window_services& /*window*/) override {}
  void attach(event_hub& events) override;
  void start() override;
  void release() override;

  void parse_audio_tag(const char* tag);
  void wall_bump();

 private:
  client_sound& sound_;
  krel_client_system_config& system_;
  bool released_ = false;
};
