// The main window's logo block as a link: which mouse events open the game's web page. Kept apart
// from the window so the rule can be checked with a recorded opener and no display.
#pragma once

#include <functional>

enum class pointer_event { left_press, left_double_press, left_release, other };

class logo_click {
 public:
  explicit logo_click(std::function<void()> open_page) : open_page_(std::move(open_page)) {}

  // The block's rectangle in window coordinates; a width of 0 or less leaves it inert.
  void set_block(int x, int y, int width, int height);

  // One mouse event with its position and whether it reports the left button held. Opens the
  // page (and returns true) on a press strictly inside the block, once per press: motion with the
  // button held, the release, and the double-click event that follows a second press on some
  // toolkits never open it again.
  bool mouse(pointer_event kind, int x, int y, bool left_down);

 private:
  bool inside(int x, int y) const;

  std::function<void()> open_page_;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  // A press already handled (opened or not) whose release has not been seen.
  bool press_held_ = false;
};
