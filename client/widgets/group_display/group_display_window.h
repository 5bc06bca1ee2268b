// krel_group_display: one row per member of the player's group, in its own area of the main
// window or docked into the top-right corner of the main scrollback. Fed by the "group" tag.
#pragma once

#include <functional>

#include "client/widget_base/embedded_window.h"
#include "client/widgets/group_display/group_model.h"

class TConfig;

class krel_group_display : public krel_embedded_window {
 public:
  // The configuration gives the switch and the look (columns or rows, inverted bars).
  krel_group_display(wxWindow* parent, const TConfig& config);

  // One status update: every line a member. Returns 1 when the display's height changed.
  int update_group(const char* text);
  void clear_group();

  int required_height() const { return model_.required_height(); }
  void set_placement(group_placement placement);
  group_placement placement() const { return placement_; }
  bool has_members() const { return !model_.empty(); }
  const krel_group_model& model() const { return model_; }

  // Called when the display needs another height (the main window lays out again).
  std::function<void()> height_changed;

  void mark_dirty() { dirty_ = true; }
  void refresh_if_dirty();

  // krel_embedded_window
  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void button_font_changed() override;
  void button_theme_changed() override { Refresh(false); }
  // The keyboard stays with the command line.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnMotion(wxMouseEvent& event);

  const TConfig& config_;
  krel_group_model model_;
  group_placement placement_ = group_placement::own_area;
  bool dirty_ = false;
};
