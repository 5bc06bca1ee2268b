// The frame of the status strips and its flash: which edges get a frame line, and a blinking
// frame that draws the eye (white and black in turn on the animation timers).
#pragma once

#include <functional>

#include "client/drawing/krel_bitmap.h"

struct krel_timer;

enum class frame_flash_state { none = 0, white = 1, black = 2 };

// Edges as krel_bitmap::edge_* bits (1 top, 2 right, 4 bottom, 8 left). During a flash every edge
// named, and the top edge in any case, is drawn in the flash colour.
void draw_status_frame(krel_bitmap& bitmap, int frame_edges, frame_flash_state flash);

// Twenty firings of the flash timer: white on even firings, black on odd ones, none after the
// last. changed runs on every firing so the owner can repaint.
class krel_frame_flash {
 public:
  explicit krel_frame_flash(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~krel_frame_flash();
  krel_frame_flash(const krel_frame_flash&) = delete;
  krel_frame_flash& operator=(const krel_frame_flash&) = delete;

  void start();
  frame_flash_state state() const { return state_; }

 private:
  static void on_timer(void* self, krel_timer* timer);
  std::function<void()> changed_;
  krel_timer* timer_ = nullptr;
  frame_flash_state state_ = frame_flash_state::none;
};
