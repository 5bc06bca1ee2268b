// krel_vitals_model: what the vitals display shows (health, mana and movement with their maxima,
// the current enemy's health and name, the experience figures), which parts are drawn, where the
// bars go for a given size, and the drawing itself. No toolkit: the window only carries the
// pixels and asks it what changed.
#pragma once

#include <string>

#include "client/dispatch/dispatch_experience.h"
#include "client/drawing/glyph_font.h"
#include "client/widget_base/status_frame.h"

struct krel_vitals_layout {
  // 0 full texts, 1 short texts, 2 values only, 3 no texts.
  int compact_level = 0;
  int bar_width = 15, bar_height = 1;
  int hp_x = 10, mana_x = 10, move_x = 10, exp_x = 10, enemy_x = 10;
  int vitals_y = 0, enemy_y = 0, exp_y = 0;                 // bar tops
  int vitals_text_y = 0, enemy_text_y = 0, exp_text_y = 0;  // text tops
};

enum class vitals_bar { none, health, mana, movement, enemy, experience };

class krel_vitals_model {
 public:
  static constexpr const char* no_enemy = "(no enemy)";

  // hp, max hp, mana, max mana, move, max move. Returns true when a value changed.
  bool set_vitals(const int values[6]);
  // A non-empty name stores the figure (and the name when it differs): true when either changed.
  // An empty name clears the enemy; it repaints (true) while the enemy bar is enabled, and
  // otherwise turns the enemy part off instead.
  bool set_enemy(const char* name, int health_percent, bool enemy_bar_enabled);
  // Disconnect: no values, no enemy, no experience.
  void reset();
  // Which parts are drawn; true when that changes the picture.
  bool set_parts(bool enemy, bool exp, bool vitals);

  int value(int index) const { return values_[index]; }
  int enemy_percent() const { return enemy_percent_; }
  const std::string& enemy_name() const { return enemy_name_; }
  experience_figures& experience() { return exp_; }
  const experience_figures& experience() const { return exp_; }
  bool show_vitals() const { return show_vitals_; }
  bool show_exp() const { return show_exp_; }
  bool show_enemy() const { return show_enemy_; }

  // Recomputes the layout for a client area of width x height with the button font.
  void lay_out(int width, int height, const krel_prerendered_font& font);
  const krel_vitals_layout& layout() const { return layout_; }

  // The whole picture: black, frame, bars and texts.
  void render(krel_bitmap& bitmap, const krel_prerendered_font& font, int frame_edges, frame_flash_state flash) const;
  // Which bar is under the pointer (only parts that are drawn) and its tooltip ("" for none).
  vitals_bar bar_at(int x, int y) const;
  static const char* tooltip_for(vitals_bar bar);
  // The text drawn right of a bar at the current compact level ("" when texts are dropped).
  std::string label(vitals_bar bar) const;

 private:
  void bar_rect(vitals_bar bar, int* x, int* y) const;

  int values_[6] = {-1, 1, -1, 1, -1, 1};
  int enemy_percent_ = -1;
  std::string enemy_name_ = no_enemy;
  experience_figures exp_;
  bool show_vitals_ = true, show_exp_ = true, show_enemy_ = true;
  krel_vitals_layout layout_;
};
