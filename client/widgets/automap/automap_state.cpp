/*
 * Keeps the automap's model apart from any window: server map texts are parsed into the grid,
 * painted into a bitmap sized by the zoom, then slid in from an offset that animation_step shrinks
 * each tick. While a slide or flash is under way, new maps wait in a bounded queue, and a backlog
 * raises speed_up_ so ticks move faster. Pointer positions become compass directions whose words
 * clicks send back.
 */
#include "client/widgets/automap/automap_state.h"

#include <algorithm>
#include <cmath>

#include "client/widgets/automap/map_painter.h"
#include "core/log.h"
#include "core/random.h"

// Unlike set_zoom, the starting zoom is only clamped, not made odd.
automap_state::automap_state(int initial_zoom)
    : zoom_(std::clamp(initial_zoom, automap::min_zoom, automap::max_zoom)), bitmap_(1, 1) {
  bitmap_.resize(bitmap_size(), bitmap_size());
}

// Setting the low bit rounds even values up: 8 becomes 9, 4 becomes 5 and is then kept at
// min_zoom.
void automap_state::set_zoom(int value) { apply_zoom(value | 1); }

void automap_state::zoom_in() { apply_zoom(zoom_ + 2); }

void automap_state::zoom_out() { apply_zoom(zoom_ - 2); }

void automap_state::apply_zoom(int zoom) {
  // A file, a server or a held key can ask for any number; the bitmap must still fit.
  zoom_ = std::clamp(zoom, automap::min_zoom, automap::max_zoom);
  bitmap_.resize(bitmap_size(), bitmap_size());
  redraw_map();
  dirty_ = true;
}

// The bitmap is cleared and marked dirty even when logged out, so a disconnect shows black; only
// an actual drawing starts the animation.
void automap_state::redraw_map() {
  bitmap_.Clear(krel_rgb(0, 0, 0));
  dirty_ = true;
  if (!is_logged_in()) return;
  draw_map_layers(grid_, terrain_, zoom_, bitmap_);
  animation_running_ = true;
}

void automap_state::display_socket_data(const char* text, int length) {
  // Offsets and flash level are reset before parsing, and a map with no flash mode keeps the
  // previous mode.
  offset_x_ = offset_y_ = 0;
  flash_level_ = 0;
  map_text_result parsed = parse_map_text(text, length, grid_);
  if (parsed.flash_mode) {
    flash_mode_ = parsed.flash_mode;
    flash_level_ = parsed.flash_level;
  }
  redraw_map();
  map_offset offset = slide_offset(parsed.slide, zoom_);
  offset_x_ = offset.x;
  offset_y_ = offset.y;
  has_map_ = true;
}

void automap_state::queue_socket_data(const char* text, int length) {
  if (!text || length < 0) return;
  // Settled means no offset and no flash left, so the map can replace the current one without
  // cutting an animation short.
  if (settled()) {
    display_socket_data(text, length);
    return;
  }
  if (length > automap::max_queued_text) {
    if (debug_level > 1) log_printf("queue_socket_data() - automap too big, got len %d.\n", length);
    length = automap::max_queued_text;
  }
  // When full, the oldest waiting map is dropped; the warning stays silenced until animation_step
  // finds the queue empty.
  if (queue_.size() >= automap::max_queued_maps) {
    if (!queue_full_reported_ && debug_level > 0)
      log_printf("Warning in automap_state::queue_socket_data() - %d maps already waiting, dropping the oldest.\n",
                 int(queue_.size()));
    queue_full_reported_ = true;
    queue_.pop_front();
  }
  queue_.emplace_back(text, static_cast<size_t>(length));
}

bool automap_state::animation_step() {
  if (!animation_running_) return false;
  int r = random_1_to_3 ? random_1_to_3() : random_range(3);
  // With zoom 9, a roll of 2 and no speed-up this is (9 + 1) / 3 = 3 pixels per tick; it is never
  // below 1.
  int speed = std::max((zoom_ + r - 1) / 3 + speed_up_, 1);
  auto toward_zero = [speed](int v) { return v > 0 ? std::max(v - speed, 0) : std::min(v + speed, 0); };
  offset_x_ = toward_zero(offset_x_);
  offset_y_ = toward_zero(offset_y_);
  const int flash_step = speed_up_ ? speed_up_ : 1;
  // Mode 1 counts the level up and wraps past 9 to 0; mode 2 counts it down to 0; a level of 0
  // stops either.
  if (flash_mode_ == 1 && flash_level_ > 0) {
    flash_level_ += flash_step;
    if (flash_level_ > 9) flash_level_ = 0;
  } else if (flash_mode_ == 2 && flash_level_ > 0) {
    flash_level_ = std::max(flash_level_ - flash_step, 0);
  }
  dirty_ = true;
  // Returns true while moving; when settled, either the animation stops and the speed-up eases by
  // one, or the next queued map starts.
  if (!settled()) return true;
  if (queue_.empty()) {
    queue_full_reported_ = false;
    if (speed_up_ > 0) --speed_up_;
    animation_running_ = false;
    return true;
  }
  std::string next = std::move(queue_.front());
  queue_.pop_front();
  display_socket_data(next.data(), static_cast<int>(next.size()));
  // Two or more still waiting speeds the next slide; one waiting eases the speed-up, but not below
  // 1.
  if (queue_.size() >= 2) ++speed_up_;
  else if (queue_.size() == 1 && speed_up_ > 1) --speed_up_;
  return true;
}

void automap_state::wall_bump(int direction) {
  if (!settled()) return;
  if (direction < 0 || direction > 7) return;
  // Each nonzero axis of the full slide offset is replaced by zoom * 2 / 3 with the opposite sign,
  // so zoom 9 gives a jolt of 6.
  map_offset full = slide_offset(static_cast<map_slide>(direction + 1), zoom_);
  const int jolt = zoom_ * 2 / 3;
  auto third = [jolt](int v) { return v > 0 ? -jolt : v < 0 ? jolt : 0; };
  offset_x_ = third(full.x);
  offset_y_ = third(full.y);
  if (wall_bump_sound) wall_bump_sound();
  animation_running_ = true;
  dirty_ = true;
}

void automap_state::clear_map() {
  grid_.clear();
  offset_x_ = offset_y_ = 0;
  flash_level_ = 0;
  queue_.clear();
  redraw_map();
  has_map_ = false;
  speed_up_ = 0;
}

bool automap_state::pointer_entered() {
  if (!is_logged_in()) return false;
  pointer_inside_ = true;
  hovered_ = 0;
  dirty_ = true;
  return true;
}

// No login check here, so leaving still clears the compass after a disconnect.
bool automap_state::pointer_left() {
  if (!pointer_inside_) return false;
  pointer_inside_ = false;
  hovered_ = 0;
  dirty_ = true;
  return true;
}

bool automap_state::pointer_moved(int x, int y) {
  if (!is_logged_in()) return false;
  // A repaint is needed if the pointer was not yet inside or the hovered direction changed.
  bool changed = !pointer_inside_;
  pointer_inside_ = true;
  int direction = compass_direction_at(x, y, view_size(), zoom_);
  if (direction != hovered_) {
    hovered_ = direction;
    changed = true;
  }
  if (changed) dirty_ = true;
  return changed;
}

const char* automap_state::click(int x, int y) {
  if (!is_logged_in()) return nullptr;
  pointer_moved(x, y);
  return compass_direction_word(hovered_);
}

int compass_angle(int dx, int dy) {
  // A zero dx gives 90 for dy of 0 as well; y grows downward, so 270 is north.
  if (dx == 0) return dy < 0 ? 270 : 90;
  const double pi = 3.14159265358979323846;
  int t = static_cast<int>(std::lround(std::atan(std::fabs(static_cast<double>(dy) / dx)) * 180.0 / pi));
  if (dx > 0) return dy >= 0 ? t : 360 - t;
  return dy >= 0 ? 180 - t : 180 + t;
}

int compass_direction_at(int x, int y, int s, int zoom) {
  // In a view of 165 pixels (zoom 9) the corners start at 138: bottom right is down, top right is
  // up.
  if (x >= s * 84 / 100 && y >= s * 84 / 100) return 9;
  if (x >= s * 84 / 100 && y <= s * 16 / 100) return 10;
  const int dx = x - s / 2, dy = y - s / 2;
  if (std::abs(dx) <= zoom + 1 && std::abs(dy) <= zoom + 1) return 0;
  int angle = compass_angle(dx, dy) % 360;
  // Each direction covers 45 degrees centred on its angle: 135 gives 157 / 45 = 3, southwest; 340
  // gives 8, which wraps to east.
  int k = (angle + 22) / 45;
  return k < 8 ? k + 1 : 1;
}

const char* compass_direction_word(int direction) {
  static const char* const words[] = {nullptr, "east",  "southeast", "south", "southwest", "west",
                                      "northwest", "north", "northeast", "down", "up"};
  if (direction < 1 || direction > 10) return nullptr;
  return words[direction];
}
