// Sound as a part of the main window: the output starts once the window is up (when the system
// audio switch is on) and is released before the window goes; the server's sound names and the
// map's wall bump reach the soundpack and the mixer as events.
#pragma once

#include "client/widgets/main_window_part.h"

class client_sound;

class audio_part : public main_window_part {
 public:
  // sound outlives the part.
  explicit audio_part(client_sound& sound) : sound_(sound) {}
  void create(main_window_services& window) override { system_ = &window.system_config(); }
  void attach(event_hub& events) override;
  void start() override;
  void release() override;

  void parse_audio_tag(const char* tag);
  void wall_bump();

 private:
  client_sound& sound_;
  // The system audio switch; set at create.
  krel_client_system_config* system_ = nullptr;
  bool released_ = false;
};
