// The automap's three windows. krel_automap_renderer owns the map state and shows the view with
// its compass; krel_automap_display holds the renderer under its header line and runs the
// animation; krel_automap_frame is the top-level frame the display floats in when it is not
// docked in the main window.
#pragma once

#include <wx/frame.h>

#include <chrono>
#include <functional>
#include <optional>

#include "client/widget_base/embedded_window.h"
#include "client/widgets/automap/automap_display_state.h"
#include "client/widgets/automap/automap_state.h"

struct krel_timer;

class krel_automap_renderer : public krel_embedded_window {
 public:
  krel_automap_renderer(wxWindow* parent, int initial_zoom);

  void render(krel_bitmap& bitmap) override;
  automap_state& state() { return state_; }

  // Where a click on the compass sends its movement word (with local echo), and who gets the
  // keyboard back afterwards.
  std::function<void(const char* word)> send_command;
  std::function<void(wxWindow* clicked)> after_click;

 private:
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  automap_state state_;
};

class krel_automap_display : public krel_embedded_window {
 public:
  krel_automap_display(wxWindow* parent, int initial_zoom);
  ~krel_automap_display() override;

  void render(krel_bitmap& bitmap) override;

  krel_automap_renderer& renderer() { return *renderer_; }
  automap_state& map() { return renderer_->state(); }
  automap_display_state& header() { return header_; }

  // Zoom changes: the bitmap is rebuilt, the renderer and the display take their new sizes.
  void zoom_in();
  void zoom_out();
  void set_zoom(int value);
  // The renderer placed at (1, 22) and the display sized around it.
  void fit_to_zoom();
  int display_width() const { return automap_display_state::display_width(renderer_->state().view_size()); }
  int display_height() const { return automap_display_state::display_height(renderer_->state().view_size()); }

  // Repaints whatever changed since the last tick (the animation marks the map dirty).
  void repaint_if_dirty();

 private:
  static void on_animation_tick(void* self, krel_timer* timer);

  krel_automap_renderer* renderer_;
  automap_display_state header_;
  krel_timer* animation_timer_ = nullptr;
  // Since when the animation has waited for its last step to reach the screen.
  std::optional<std::chrono::steady_clock::time_point> step_unpainted_since_;
};

class krel_automap_frame : public wxFrame {
 public:
  explicit krel_automap_frame(wxWindow* parent);
  // The close button only hides the frame; the display inside lives on.
  std::function<void()> on_close;

 private:
  void OnClose(wxCloseEvent& event);
};
