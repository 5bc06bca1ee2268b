// The automap's state without the toolkit: the grid of the last map, the map bitmap it is painted
// into, the slide and flash animation with its queue of pending maps, the wall bump, the exit mask
// and the pointer's compass direction. The window classes only forward events here and copy the
// pictures this state paints.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "client/drawing/krel_bitmap.h"
#include "client/widgets/automap/automap_grid.h"
#include "client/widgets/automap/map_text.h"
#include "client/widgets/automap/terrain_table.h"

namespace automap {

// The map bitmap is zoom x 23 + 1 pixels square at four bytes a pixel; a zoom picked from the
// menu, the keys or a character file must not make it grow past this.
inline constexpr std::int64_t max_bitmap_bytes = 16 * 1024 * 1024;
inline constexpr int min_zoom = 5;

constexpr int bitmap_size_for_zoom(int zoom) { return zoom * grid_size + 1; }
constexpr std::int64_t bitmap_bytes_for_zoom(int zoom) {
  const std::int64_t side = bitmap_size_for_zoom(zoom);
  return side * side * 4;
}
// Zoom steps keep the zoom odd, so the largest odd zoom whose bitmap fits is the ceiling.
constexpr int largest_fitting_zoom() {
  int zoom = min_zoom;
  while (bitmap_bytes_for_zoom(zoom + 2) <= max_bitmap_bytes) zoom += 2;
  return zoom;
}
inline constexpr int max_zoom = largest_fitting_zoom();
static_assert(bitmap_bytes_for_zoom(max_zoom) <= max_bitmap_bytes);

}  // namespace automap

class automap_state {
 public:
  // The "automap_size" setting; raised to 5 if smaller (and not made odd), cut to the largest
  // zoom whose bitmap fits.
  explicit automap_state(int initial_zoom = 9);

  // Collaborators. logged_in: the main window's connection state (nothing is drawn otherwise).
  // wall_bump_sound: plays the bump (silent until set). random_1_to_3: the speed jitter of the
  // animation (the process generator unless a test sets it).
  std::function<bool()> logged_in;
  std::function<void()> wall_bump_sound;
  std::function<int()> random_1_to_3;

  // Zoom: the cell pitch in pixels. Each change rebuilds the bitmap and redraws the map.
  int zoom() const { return zoom_; }
  int view_size() const { return zoom_ * 18 + 3; }
  int bitmap_size() const { return automap::bitmap_size_for_zoom(zoom_); }
  // Both stay within min_zoom..max_zoom.
  void zoom_in();
  void zoom_out();
  // The value with its lowest bit set, within min_zoom..max_zoom.
  void set_zoom(int value);

  // A map text from the server: applied at once when nothing moves, else queued (cut to 4079
  // bytes).
  void queue_socket_data(const char* text, int length);
  // Applies one map: grid, flash code, redraw, slide offsets, has-map flag.
  void display_socket_data(const char* text, int length);
  // One animation tick. Returns true when the view needs a repaint.
  bool animation_step();
  // A failed move: a jolt a third of a room toward the wall, and the bump sound. Direction 0..7:
  // north, east, south, west, northeast, southeast, southwest, northwest.
  void wall_bump(int direction);
  // Disconnect: empty grid and queue, no animation.
  void clear_map();
  // Paints the grid into the map bitmap (black only while not logged in).
  void redraw_map();

  void set_exits(int mask) { exit_mask_ = mask; }
  int exits() const { return exit_mask_; }

  // Pointer: each returns true when the view must be repainted.
  bool pointer_entered();
  bool pointer_left();
  bool pointer_moved(int x, int y);
  // The movement word a left click at (x, y) sends, or null.
  const char* click(int x, int y);
  bool pointer_inside() const { return pointer_inside_; }
  int hovered_direction() const { return hovered_; }

  const automap_grid& grid() const { return grid_; }
  // The colours of the terrain indexes the map's rooms carry (the server's terrain metadata).
  terrain_table& terrain() { return terrain_; }
  const terrain_table& terrain() const { return terrain_; }
  const krel_bitmap& map_bitmap() const { return bitmap_; }
  bool has_map() const { return has_map_; }
  bool animation_running() const { return animation_running_; }
  int offset_x() const { return offset_x_; }
  int offset_y() const { return offset_y_; }
  int flash_mode() const { return flash_mode_; }
  int flash_level() const { return flash_level_; }
  int queue_speed_up() const { return speed_up_; }
  size_t queued_maps() const { return queue_.size(); }
  const std::string& queued_map(size_t i) const { return queue_[i]; }
  bool is_logged_in() const { return logged_in && logged_in(); }
  // Set by every change the view shows; the window repaints and clears it.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }

 private:
  void apply_zoom(int zoom);
  bool settled() const { return offset_x_ == 0 && offset_y_ == 0 && flash_level_ == 0; }

  int zoom_;
  automap_grid grid_;
  terrain_table terrain_;
  krel_bitmap bitmap_;
  bool has_map_ = false;
  bool animation_running_ = false;
  int offset_x_ = 0, offset_y_ = 0;
  int flash_mode_ = 0, flash_level_ = 0;
  int speed_up_ = 0;
  bool queue_full_reported_ = false;  // once per backlog, not once per dropped map
  std::deque<std::string> queue_;
  int exit_mask_ = 0;
  bool pointer_inside_ = false;
  int hovered_ = 0;
  bool dirty_ = true;
};

// The compass direction under the pointer at (x, y) of a view of that size: 0 none, 1..8 east,
// southeast, south, southwest, west, northwest, north, northeast, 9 down, 10 up.
int compass_direction_at(int x, int y, int view_size, int zoom);
// The command word of a direction 1..10; null for anything else.
const char* compass_direction_word(int direction);
// The angle of (dx, dy) in whole degrees, 0 east, 90 south, 0..359.
int compass_angle(int dx, int dy);
