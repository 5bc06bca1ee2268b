#include "client/layout/logo_click.h"

void logo_click::set_block(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
}

bool logo_click::inside(int x, int y) const {
  return width_ > 0 && x > x_ && y > y_ && x < x_ + width_ && y < y_ + height_;
}

bool logo_click::mouse(pointer_event kind, int x, int y, bool left_down) {
  switch (kind) {
    case pointer_event::left_release:
      press_held_ = false;
      return false;
    case pointer_event::left_press:
    case pointer_event::left_double_press: {
      // GTK reports a second click as a press and then a double press; Windows sends the double
      // press alone. Either way one physical press opens the page at most once.
      const bool repeat = kind == pointer_event::left_double_press && press_held_;
      press_held_ = true;
      if (repeat || !inside(x, y)) return false;
      if (open_page_) open_page_();
      return true;
    }
    case pointer_event::other:
      // A release outside the window is never delivered; the next event without the button
      // held ends the press all the same.
      if (!left_down) press_held_ = false;
      return false;
  }
  return false;
}
