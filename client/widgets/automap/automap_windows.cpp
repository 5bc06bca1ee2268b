#include "client/widgets/automap/automap_windows.h"

#include "client/widget_base/button_themes.h"
#include "core/log.h"
#include "core/timers.h"

krel_automap_renderer::krel_automap_renderer(wxWindow* parent, int initial_zoom)
    : krel_embedded_window(parent), state_(initial_zoom) {
  Bind(wxEVT_ENTER_WINDOW, &krel_automap_renderer::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &krel_automap_renderer::OnLeave, this);
  Bind(wxEVT_MOTION, &krel_automap_renderer::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &krel_automap_renderer::OnLeftDown, this);
}

void krel_automap_renderer::render(krel_bitmap& bitmap) {
  paint_automap_view(state_, bitmap, look().button_font().glyphs());
  state_.clear_dirty();
}

void krel_automap_renderer::OnEnter(wxMouseEvent& event) {
  // Entering shows the compass; like every pointer event it then takes the direction under the
  // pointer (the pointer may enter and stop without a motion event).
  bool changed = state_.pointer_entered();
  changed = state_.pointer_moved(event.GetX(), event.GetY()) || changed;
  if (changed) Refresh(false);
  event.Skip();
}

void krel_automap_renderer::OnLeave(wxMouseEvent& event) {
  if (state_.pointer_left()) Refresh(false);
  event.Skip();
}

void krel_automap_renderer::OnMotion(wxMouseEvent& event) {
  if (state_.pointer_moved(event.GetX(), event.GetY())) Refresh(false);
  event.Skip();
}

void krel_automap_renderer::OnLeftDown(wxMouseEvent& event) {
  const char* word = state_.click(event.GetX(), event.GetY());
  Refresh(false);
  if (word) {
    if (debug_level > 2) log_printf("krel_automap_renderer::OnLeftDown() - sending '%s'.\n", word);
    if (send_command) send_command(word);
  }
  if (after_click) after_click(this);
}

krel_automap_display::krel_automap_display(wxWindow* parent, int initial_zoom) : krel_embedded_window(parent) {
  SetName("main automap");
  renderer_ = new krel_automap_renderer(this, initial_zoom);
  header_.changed = [this] { Refresh(false); };
  fit_to_zoom();
  animation_timer_ = timer_create();
  animation_timer_->callback = &krel_automap_display::on_animation_tick;
  animation_timer_->user_data = this;
  timer_start_repeating(animation_timer_, 20);
}

krel_automap_display::~krel_automap_display() {
  if (animation_timer_) timer_free(animation_timer_);
}

// Each step of a slide or a wall bump's jolt reaches the screen before the next one is taken: on
// a busy machine two ticks can run between paints, and the two-step jolt would never be seen. A
// view that is not on the screen, or a paint that has not come within a quarter of a second, does
// not hold the animation up.
void krel_automap_display::on_animation_tick(void* self, krel_timer*) {
  auto* display = static_cast<krel_automap_display*>(self);
  automap_state& map = display->map();
  if (map.animation_running() && map.dirty() && display->renderer_->IsShownOnScreen()) {
    const auto now = std::chrono::steady_clock::now();
    if (!display->step_unpainted_since_) display->step_unpainted_since_ = now;
    if (now - *display->step_unpainted_since_ < std::chrono::milliseconds(250)) {
      display->renderer_->Refresh(false);
      return;
    }
  }
  display->step_unpainted_since_.reset();
  if (display->map().animation_step()) display->renderer_->Refresh(false);
}

void krel_automap_display::render(krel_bitmap& bitmap) {
  paint_automap_display(bitmap, header_.header(map().is_logged_in(), look().button_theme().colour[0]),
                        look().button_font().glyphs());
}

void krel_automap_display::fit_to_zoom() {
  const int view = map().view_size();
  renderer_->set_rect(1, 22, view, view);
  set_size(display_width(), display_height());
  Refresh(false);
  renderer_->Refresh(false);
}

void krel_automap_display::zoom_in() {
  map().zoom_in();
  fit_to_zoom();
}

void krel_automap_display::zoom_out() {
  map().zoom_out();
  fit_to_zoom();
}

void krel_automap_display::set_zoom(int value) {
  map().set_zoom(value);
  fit_to_zoom();
}

void krel_automap_display::repaint_if_dirty() {
  if (map().dirty()) renderer_->Refresh(false);
}

krel_automap_frame::krel_automap_frame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Brindlemark Map", wxDefaultPosition, wxSize(200, 200),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxFRAME_FLOAT_ON_PARENT | wxCLIP_CHILDREN) {
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_CLOSE_WINDOW, &krel_automap_frame::OnClose, this);
}

void krel_automap_frame::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    Hide();
    if (on_close) on_close();
    return;
  }
  event.Skip();
}
