// krel_status_display: the vitals display window (health, mana, movement, enemy and experience
// bars), fed by its part from the events of dispatch and the message receivers.
#pragma once

#include "client/widget_base/status_strip.h"
#include "client/widgets/status_display/vitals_model.h"

class TConfig;

class krel_status_display : public krel_status_strip {
 public:
  // The configuration says whether a fight shows the enemy's bar.
  krel_status_display(wxWindow* parent, const TConfig& config);

  experience_figures& experience() { return model_.experience(); }
  void repaint() { mark_dirty(); }
  void show(int on);
  // Which of the three parts are drawn.
  void set_parts(int enemy, int exp, int vitals);
  // hp, max hp, mana, max mana, move, max move; repaints only on a change.
  void set_vitals(const int values[6]);
  // An empty name clears the enemy ("(no enemy)", figure -1).
  void set_enemy(const char* name, int health_percent);
  // On disconnect; clears the experience figures too.
  void reset_vitals();

  // krel_embedded_window
  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void button_font_changed() override;

  const krel_vitals_model& model() const { return model_; }

 private:
  void OnMotion(wxMouseEvent& event);

  const TConfig& config_;
  krel_vitals_model model_;
};
