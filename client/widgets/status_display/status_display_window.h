// krel_status_display: the vitals display window (health, mana, movement, enemy and experience
// bars), fed by the dispatch and the message receivers through vitals_sink.
#pragma once

#include "client/dispatch/dispatch_sinks.h"
#include "client/widgets/status_display/status_display_base.h"
#include "client/widgets/status_display/vitals_model.h"

class krel_status_display : public krel_status_display_base, public vitals_sink {
 public:
  explicit krel_status_display(wxWindow* parent);

  // vitals_sink
  experience_figures& experience() override { return model_.experience(); }
  void repaint() override { mark_dirty(); }
  void show(int on) override;
  void set_parts(int enemy, int exp, int vitals) override;
  void flash_frame() override { krel_status_display_base::flash_frame(); }
  void set_vitals(const int values[6]) override;
  void set_enemy(const char* name, int health_percent) override;
  void reset_vitals() override;

  // krel_embedded_window
  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void button_font_changed() override;

  const krel_vitals_model& model() const { return model_; }

 private:
  void OnMotion(wxMouseEvent& event);

  krel_vitals_model model_;
};
