// krel_status_bar: the status bar window (status icons, sky bar, time of day, ping and the
// scroll-lock padlock), fed by its part from the events of the receivers and the connection.
#pragma once

#include <functional>

#include "client/widgets/status_bar/sky_bar_window.h"
#include "client/widgets/status_bar/status_bar_model.h"
#include "client/widget_base/status_strip.h"

class TConfig;
class krel_main_ansi_display;

class krel_status_bar : public krel_status_strip {
 public:
  // The configuration gives the sky bar's switch when the bar starts over.
  krel_status_bar(wxWindow* parent, const TConfig& config);

  void show(int on);
  void show_sky_bar(int on);
  void set_ping(int ms);
  // Outdoors, sky visible, overcast, spare, minutes into the day.
  void set_sky_and_time(const char* time_text, const int sky[5]);
  void set_icons(const int icons[5]);
  void reset_status_bar();

  // krel_embedded_window
  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void button_font_changed() override;

  // The main scrollback whose hold the padlock shows (null before it exists).
  std::function<krel_main_ansi_display*()> scrollback;
  // Each tick: notices a change of the scrollback's hold and repaints what changed.
  void tick();

  krel_sky_bar& sky_bar() { return *sky_; }
  const krel_status_bar_model& model() const { return model_; }

 private:
  bool scrollback_held();
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  const TConfig& config_;
  krel_status_bar_model model_;
  krel_sky_bar* sky_;
  bool drawn_held_ = false;
};
