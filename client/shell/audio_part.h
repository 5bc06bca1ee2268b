// Sound as a part of the main window: the output starts once the window is up (when the system
// audio switch is on) and is released before the window goes; the server's sound names and the
// map's wall bump reach the soundpack and the mixer through the dispatch.
#pragma once

#include "client/dispatch/dispatch_sinks.h"
#include "client/widgets/main_window_part.h"

class audio_part : public main_window_part, public sound_sink {
 public:
  void create(main_window_services&) override {}
  void register_sinks(dispatch_router& router) override;
  void unregister_sinks(dispatch_router& router) override;
  void start() override;
  void release() override;

  // sound_sink
  void parse_audio_tag(const char* tag) override;
  void wall_bump() override;

 private:
  bool released_ = false;
};
