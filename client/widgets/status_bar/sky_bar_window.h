// krel_sky_bar: the sky picture in the middle of the status bar. The status bar owns and places
// it; the picture glides to each new time on the animation timers.
#pragma once

#include "client/widget_base/embedded_window.h"
#include "client/widgets/status_bar/sky_model.h"

struct krel_timer;

class krel_sky_bar : public krel_embedded_window {
 public:
  explicit krel_sky_bar(wxWindow* parent);
  ~krel_sky_bar() override;

  // outdoors, sky_visible, overcast, spare_4, time_of_day_minutes as the server sends them.
  void set_sky(const int sky[5]);
  const krel_sky_model& model() const { return model_; }

  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  static void on_timer(void* self, krel_timer* timer);
  krel_sky_model model_;
  krel_timer* timer_ = nullptr;
};
