/*
 * Draws a status strip's frame edges and runs the timed flash that recolours them.
 * krel_frame_flash holds one animation timer and updates its state on each firing, then calls the
 * owner's callback.
 */
#include "client/widget_base/status_frame.h"

#include "core/timers.h"

void draw_status_frame(krel_bitmap& bitmap, int frame_edges, frame_flash_state flash) {
  if (flash == frame_flash_state::none) {
    if (frame_edges) bitmap.DrawEdges(frame_edges, nullptr);
    return;
  }
  const krel_rgb colour = flash == frame_flash_state::white ? krel_rgb(255, 255, 255) : krel_rgb(0, 0, 0);
  // A flash always adds the top edge, so a strip with edges 0 still shows a flashing top line.
  bitmap.DrawEdges(frame_edges | krel_bitmap::edge_top, &colour);
}

krel_frame_flash::~krel_frame_flash() {
  if (timer_) timer_free(timer_);
}

void krel_frame_flash::start() {
  // Freeing the old timer first keeps a single timer running and restarts the sequence.
  if (timer_) timer_free(timer_);
  timer_ = flash_timer(&krel_frame_flash::on_timer, this);
}

void krel_frame_flash::on_timer(void* self, krel_timer* timer) {
  auto* flash = static_cast<krel_frame_flash*>(self);
  // With the 20-firing limit, firings 0 to 18 alternate white and black, and firing 19 restores
  // none.
  if (timer->fire_count >= timer->limit - 1) flash->state_ = frame_flash_state::none;
  else flash->state_ = (timer->fire_count % 2 == 0) ? frame_flash_state::white : frame_flash_state::black;
  if (flash->changed_) flash->changed_();
}
