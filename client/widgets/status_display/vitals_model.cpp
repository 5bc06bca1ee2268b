/*
 * krel_vitals_model keeps the figures and the part flags, and reports through its setters whether
 * the picture changed. lay_out turns a size and font into a krel_vitals_layout. render, label and
 * bar_at all read that stored layout, so they reflect the last lay_out call; before any call they
 * use the default layout. Drawing uses only the bitmap primitives: each bar is an outline, a dark
 * fill with bright edges and, for the vitals, tick marks every 100 points.
 */
#include "client/widgets/status_display/vitals_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Names longer than a text buffer holds are cut, as everywhere else in the client.
constexpr size_t name_limit = 5999;

const krel_rgb white(255, 255, 255), black(0, 0, 0);

// dark fills the bar and marks the underside of reached ticks; bright draws its top and bottom
// edges and marks above reached ticks.
struct bar_colours {
  krel_rgb dark, bright;
};
constexpr bar_colours health_colours{{128, 0, 0}, {255, 32, 32}};
constexpr bar_colours mana_colours{{0, 64, 160}, {64, 96, 255}};
constexpr bar_colours move_colours{{160, 160, 0}, {255, 255, 64}};
constexpr bar_colours enemy_colours{{128, 64, 32}, {255, 128, 64}};

// Width templates by compact level: health, mana, movement, experience.
const char* const templates[3][4] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"},
};

int text_width(const krel_prerendered_font& font, const char* text) { return font.text_size(text).width; }

// Works in 64 bits so large widths times values cannot overflow, and uses at least 1 as the
// maximum. Width 200, value 150, max 600 gives 50. The cleared values (-1 of 1) give -200, which
// is clamped to 0, so the bar is empty.
int fill_width(int bar_width, int value, int maximum) {
  long long fill = static_cast<long long>(bar_width) * value / std::max(maximum, 1);
  return static_cast<int>(std::clamp<long long>(fill, 0, bar_width));
}

// White ends and a white middle line around [x, x + width) x [y, y + height).
void draw_outline(krel_bitmap& b, int x, int y, int width, int height) {
  // Each end sits one pixel outside the bar, so a full fill ending at x + width - 1 leaves one
  // black column before the right end.
  b.DrawLine(x - 1, y - 1, x - 1, y + height, white);
  b.DrawLine(x + width + 1, y - 1, x + width + 1, y + height, white);
  const int middle = y + height / 2;
  // The fill is drawn after the outline, so this middle line shows only across the empty part of
  // the bar.
  b.DrawLine(x - 1, middle, x + width + 1, middle, white);
}

// Outline and fill of one bar; with ticks, a mark at every multiple of 100 below the maximum.
void draw_bar(krel_bitmap& b, int x, int y, int width, int height, int value, int maximum, const bar_colours& c,
              bool ticks) {
  draw_outline(b, x, y, width, height);
  const int fill = fill_width(width, value, maximum);
  if (fill > 0) {
    b.DrawFilledRectangle(x, y, x + fill - 1, y + height - 1, c.dark);
    b.DrawLine(x, y, x + fill - 1, y, c.bright);
    b.DrawLine(x, y + height - 1, x + fill - 1, y + height - 1, c.bright);
    // A partial fill gets black corners at its last column, which rounds its end.
    if (fill != width) {
      b.SetPixel(x + fill - 1, y, black);
      b.SetPixel(x + fill - 1, y + height - 1, black);
    }
  }
  // No ticks when the maximum is 100 or less.
  if (!ticks || maximum <= 100) return;
  const int middle = y + height / 2;
  // Maxima beyond a million would only pile marks onto the same pixels; stop there.
  for (int mark = 100; mark < maximum && mark <= 1000000; mark += 100) {
    // Width 200 and maximum 500 put marks 100 to 400 at x + 40, 80, 120 and 160. A mark not yet
    // reached is a short white line across the middle; a reached one is a bright pixel above the
    // bar and a dark one below it.
    const int mx = x + static_cast<int>(static_cast<long long>(mark) * width / maximum);
    if (value < mark) {
      b.DrawLine(mx, middle - 1, mx, middle + 1, white);
    } else {
      b.SetPixel(mx, y - 1, c.bright);
      b.SetPixel(mx, y + height, c.dark);
    }
  }
}

}  // namespace

// All six values are copied even after the first difference is found.
bool krel_vitals_model::set_vitals(const int values[6]) {
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    if (values_[i] != values[i]) changed = true;
    values_[i] = values[i];
  }
  return changed;
}

bool krel_vitals_model::set_enemy(const char* name, int health_percent, bool enemy_bar_enabled) {
  // A null name is handled like an empty one.
  if (name && *name) {
    bool changed = enemy_percent_ != health_percent;
    enemy_percent_ = health_percent;
    // The stored name is cut to name_limit characters before the comparison, so a long name that
    // is resent with the same prefix counts as unchanged.
    std::string wanted(name, std::min(std::strlen(name), name_limit));
    if (wanted != enemy_name_) {
      enemy_name_ = std::move(wanted);
      changed = true;
    }
    return changed;
  }
  enemy_percent_ = -1;
  enemy_name_ = no_enemy;
  // With the bar disabled, the enemy part is switched off and false is returned; the window sees
  // show_enemy() change and relayouts.
  if (enemy_bar_enabled) return true;
  show_enemy_ = false;
  return false;
}

void krel_vitals_model::reset() {
  // Same as the members' initial values. The part flags and the layout are kept.
  const int none[6] = {-1, 1, -1, 1, -1, 1};
  std::copy(none, none + 6, values_);
  enemy_percent_ = -1;
  enemy_name_ = no_enemy;
  exp_.clear();
}

bool krel_vitals_model::set_parts(bool enemy, bool exp, bool vitals) {
  // The comparison uses the old flags, so it must happen before they are overwritten.
  bool changed = enemy != show_enemy_ || exp != show_exp_ || vitals != show_vitals_;
  show_enemy_ = enemy;
  show_exp_ = exp;
  show_vitals_ = vitals;
  return changed;
}

void krel_vitals_model::lay_out(int width, int height, const krel_prerendered_font& font) {
  krel_vitals_layout l;
  const int w = width, h = height;
  const int text_height = font.text_size("0").height;

  // Experience alone: one bar two thirds of the width at x 10, with full texts.
  if (!show_vitals_ && show_exp_ && !show_enemy_) {
    l.compact_level = 0;
    l.exp_x = 10;
    l.bar_width = std::max(2 * w / 3, 1);
  } else {
    // Four bars on one row when experience sits beside the vital bars; otherwise three, and the
    // experience bar (if any) shares the enemy's row at the movement bar's x.
    const bool four = show_vitals_ && show_exp_ && !show_enemy_;
    const int count = four ? 4 : 3;
    // The smallest bar width accepted is a tenth of the width for four bars and a seventh for
    // three.
    const int threshold = four ? w / 10 : w / 7;
    bool found = false;
    // Tries full, short and value-only texts in turn and keeps the first level whose bars are
    // wider than the threshold. For w = 700 with three bars the threshold is 100; if the level 0
    // texts sum to 300, the bars are (700 - 300 - 20) / 3 = 126 and level 0 is kept.
    for (int level = 0; level < 3 && !found; ++level) {
      int widths[4];
      int sum = 0;
      for (int i = 0; i < count; ++i) {
        widths[i] = text_width(font, templates[level][i]);
        sum += widths[i];
      }
      const int bar_width = (w - sum - 20) / count;
      if (bar_width <= threshold) continue;
      found = true;
      l.compact_level = level;
      l.bar_width = bar_width;
      l.hp_x = 10;
      // Each bar is followed by its text, so each x adds the previous bar and text widths.
      l.mana_x = widths[0] + bar_width + 10;
      l.move_x = l.mana_x + widths[1] + bar_width;
      if (four) l.exp_x = l.move_x + widths[2] + bar_width;
    }
    // Level 3 drops the texts and uses 10-pixel gaps, with bars at least 15 wide. For w = 200 the
    // bars are 50, at x 10, 70 and 130.
    if (!found) {
      l.compact_level = 3;
      l.bar_width = std::max((w - 50) / count, 15);
      l.hp_x = 10;
      l.mana_x = l.bar_width + 20;
      l.move_x = 2 * l.bar_width + 30;
      if (four) l.exp_x = 3 * l.bar_width + 40;
    }
    // With three bars the experience bar sits at the movement bar's x, and the enemy bar at the
    // health bar's x.
    if (!four) l.exp_x = l.move_x;
    l.enemy_x = l.hp_x;
  }

  // Two rows: the enemy and experience bars are centred in the top half and the vitals in the
  // bottom half. For h = 42 the bars are 10 high, at y 5 and y 26.
  if (show_enemy_ && show_vitals_) {
    l.bar_height = h / 4;
    l.enemy_y = l.exp_y = h / 8;
    l.enemy_text_y = l.exp_text_y = (h / 2 - text_height) / 2;
    l.vitals_y = h / 2 + h / 8;
    l.vitals_text_y = h / 2 + (h / 2 - text_height) / 2;
  } else {
    // One row: for h = 21 the bars are 10 high at y 5.
    l.bar_height = h / 2;
    l.vitals_y = l.enemy_y = l.exp_y = h / 4;
    l.vitals_text_y = l.enemy_text_y = l.exp_text_y = (h - text_height) / 2;
  }
  // Keeps very small heights from giving bars with no height.
  l.bar_height = std::max(l.bar_height, 1);
  layout_ = l;
}

std::string krel_vitals_model::label(vitals_bar bar) const {
  static const char* const formats[3][3] = {{" hp:%4d/%d", " mana:%4d/%d", " move:%4d/%d"},
                                           {" hp:%4d/%d", " mn:%4d/%d", " mv:%4d/%d"},
                                           {" hp:%4d", " mn:%4d", " mv:%4d"}};
  const int level = layout_.compact_level;
  char text[64];
  switch (bar) {
    case vitals_bar::health:
    case vitals_bar::mana:
    case vitals_bar::movement: {
      if (level >= 3) return "";
      const int i = bar == vitals_bar::health ? 0 : bar == vitals_bar::mana ? 1 : 2;
      // values_[2i] and values_[2i + 1] are each bar's value and maximum; %4d pads the value to
      // four places.
      std::snprintf(text, sizeof text, formats[level][i], values_[2 * i], values_[2 * i + 1]);
      return text;
    }
    case vitals_bar::enemy: return " " + enemy_name_;
    case vitals_bar::experience: {
      const char* word = level == 0 ? "exp" : "xp";
      // The first slot counts thousandths, so 457 reads "45%" and 1000 or more reads FULL;
      // negative values show 0%. This text is kept even at level 3.
      const int percent = std::max(exp_.slot(0) / 10, 0);
      if (percent >= 100) std::snprintf(text, sizeof text, " %s: FULL", word);
      else std::snprintf(text, sizeof text, " %s: %d%%", word, percent);
      return text;
    }
    case vitals_bar::none: break;
  }
  return "";
}

void krel_vitals_model::render(krel_bitmap& b, const krel_prerendered_font& font, int frame_edges,
                               frame_flash_state flash) const {
  // Each call draws the whole picture from a black background.
  b.Clear(black);
  draw_status_frame(b, frame_edges, flash);
  const krel_vitals_layout& l = layout_;
  const krel_glyph_font& glyphs = font.glyphs();
  const int bw = l.bar_width, bh = l.bar_height;

  if (show_vitals_) {
    const vitals_bar bars[3] = {vitals_bar::health, vitals_bar::mana, vitals_bar::movement};
    const int xs[3] = {l.hp_x, l.mana_x, l.move_x};
    const bar_colours* colours[3] = {&health_colours, &mana_colours, &move_colours};
    for (int i = 0; i < 3; ++i) {
      draw_bar(b, xs[i], l.vitals_y, bw, bh, values_[2 * i], values_[2 * i + 1], *colours[i], true);
      if (l.compact_level < 3)
        b.DrawTextTransparent(glyphs, label(bars[i]).c_str(), xs[i] + bw + 1, l.vitals_text_y, white);
    }
  }

  if (show_enemy_) {
    // The enemy bar measures the percent against 100 and has no ticks; the cleared percent -1
    // leaves it empty.
    draw_bar(b, l.enemy_x, l.enemy_y, bw, bh, enemy_percent_, 100, enemy_colours, false);
    b.DrawTextTransparent(glyphs, label(vitals_bar::enemy).c_str(), l.enemy_x + bw + 1, l.enemy_text_y, white);
  }

  if (show_exp_) {
    draw_outline(b, l.exp_x, l.exp_y, bw, bh);
    // The slots are drawn in order on top of each other, each one grey lighter (92, 112, 132 and
    // so on, up to 192). The first zero slot ends the loop, while a slot too small to fill a pixel
    // is skipped.
    for (int i = 0; i < experience_figures::slot_count; ++i) {
      const int value = exp_.slot(i);
      if (value == 0) break;
      const int fill = fill_width(bw, value, 1000);
      if (fill <= 0) continue;
      const int g = std::min(92 + 20 * i, 192);
      const int edge = std::min(g + 96, 255);
      b.DrawFilledRectangle(l.exp_x, l.exp_y, l.exp_x + fill - 1, l.exp_y + bh - 1, krel_rgb(g, g, g));
      b.DrawLine(l.exp_x, l.exp_y, l.exp_x + fill - 1, l.exp_y, krel_rgb(edge, edge, edge));
      b.DrawLine(l.exp_x, l.exp_y + bh - 1, l.exp_x + fill - 1, l.exp_y + bh - 1, krel_rgb(edge, edge, edge));
    }
    b.DrawTextTransparent(glyphs, label(vitals_bar::experience).c_str(), l.exp_x + bw + 1, l.exp_text_y, white);
  }
}

// Gives the top-left corner of a bar; none gives 0, 0.
void krel_vitals_model::bar_rect(vitals_bar bar, int* x, int* y) const {
  const krel_vitals_layout& l = layout_;
  switch (bar) {
    case vitals_bar::health: *x = l.hp_x, *y = l.vitals_y; break;
    case vitals_bar::mana: *x = l.mana_x, *y = l.vitals_y; break;
    case vitals_bar::movement: *x = l.move_x, *y = l.vitals_y; break;
    case vitals_bar::enemy: *x = l.enemy_x, *y = l.enemy_y; break;
    case vitals_bar::experience: *x = l.exp_x, *y = l.exp_y; break;
    case vitals_bar::none: *x = *y = 0; break;
  }
}

// The hit box includes the outline's one-pixel margin. Bars are tested in the order listed, and
// the first hit is returned.
vitals_bar krel_vitals_model::bar_at(int px, int py) const {
  const vitals_bar order[5] = {vitals_bar::health, vitals_bar::mana, vitals_bar::movement, vitals_bar::enemy,
                               vitals_bar::experience};
  for (vitals_bar bar : order) {
    const bool drawn = (bar == vitals_bar::enemy)        ? show_enemy_
                       : (bar == vitals_bar::experience) ? show_exp_
                                                         : show_vitals_;
    if (!drawn) continue;
    int x = 0, y = 0;
    bar_rect(bar, &x, &y);
    if (px >= x - 1 && px <= x + layout_.bar_width + 1 && py >= y - 1 && py <= y + layout_.bar_height) return bar;
  }
  return vitals_bar::none;
}

// Static, so the window can look up a tooltip without the model's state; none gets an empty
// string.
const char* krel_vitals_model::tooltip_for(vitals_bar bar) {
  switch (bar) {
    case vitals_bar::health: return "Your current health.";
    case vitals_bar::mana: return "Your current mana.";
    case vitals_bar::movement: return "Your current movement.";
    case vitals_bar::enemy: return "Your current enemy's health.";
    case vitals_bar::experience: return "Your accumulated experience towards your next level.";
    case vitals_bar::none: break;
  }
  return "";
}
