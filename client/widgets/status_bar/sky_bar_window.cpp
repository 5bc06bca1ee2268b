/*
 * Shows the sky picture in the status bar. It turns the server's five sky values into a
 * krel_sky_model state and repaints. A repeating timer steps the model's shown minute toward the
 * latest time, so small forward jumps glide instead of snapping.
 */
#include "client/widgets/status_bar/sky_bar_window.h"

#include "core/timers.h"

namespace {
// Animation units between glide steps: five main-timer ticks, a game minute per step.
constexpr int glide_period = 100;
}  // namespace

krel_sky_bar::krel_sky_bar(wxWindow* parent) : krel_embedded_window(parent) {
  SetName("main sky bar");
  set_tooltip(model_.tooltip());
  // The timer carries this window in user_data and is freed in the destructor, so the callback
  // never runs for a destroyed bar.
  timer_ = timer_create();
  timer_->callback = &krel_sky_bar::on_timer;
  timer_->user_data = this;
  timer_start_repeating(timer_, glide_period);
}

krel_sky_bar::~krel_sky_bar() { timer_free(timer_); }

void krel_sky_bar::on_timer(void* self, krel_timer*) {
  auto* bar = static_cast<krel_sky_bar*>(self);
  // The model advances even while the bar is hidden, so it already shows the current minute when
  // it appears again.
  if (bar->model_.advance() && bar->IsShownOnScreen()) bar->Refresh(false);
}

void krel_sky_bar::set_sky(const int sky[5]) {
  krel_sky_state state;
  state.outdoors = sky[0];
  state.sky_visible = sky[1];
  state.overcast = sky[2];
  state.spare_4 = sky[3];
  state.time_of_day_minutes = sky[4];
  // An unchanged state skips the repaint, and the tooltip is replaced only when its text differs.
  if (!model_.set_sky(state)) return;
  const wxString tip(model_.tooltip());
  if (tip != tooltip_) set_tooltip(tip);
  Refresh(false);
}

void krel_sky_bar::resized(int) { Refresh(false); }

void krel_sky_bar::render(krel_bitmap& bitmap) { model_.render(bitmap); }
