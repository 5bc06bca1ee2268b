#include "client/widget_base/fonts.h"

#include "client/drawing/wx_fonts.h"
#include "client/widget_base/embedded_window.h"

namespace {

krel_font& make_font(krel_font& font) {
  render_native_font_glyphs(font);
  return font;
}

}  // namespace

krel_font& button_font() {
  static krel_font font;
  static krel_font& ready = make_font(font);
  return ready;
}

krel_font& text_font() {
  static krel_font font;
  static krel_font& ready = make_font(font);
  return ready;
}

void set_button_font(const std::string& face, int points) {
  krel_font& f = button_font();
  std::string usable = usable_face(face, false);
  if (f.point_size == points && f.face == usable) return;
  f.point_size = points;
  f.face = std::move(usable);
  render_native_font_glyphs(f);
  broadcast_button_font_changed();
}

void set_text_font(const std::string& face, int points) {
  krel_font& f = text_font();
  std::string usable = usable_face(face, true);
  if (f.point_size == points && f.face == usable) return;
  f.point_size = points;
  f.face = std::move(usable);
  render_native_font_glyphs(f);
  broadcast_text_font_changed();
}

void set_button_font_size(int points) { set_button_font(button_font().face, points); }

void set_text_font_size(int points) { set_text_font(text_font().face, points); }

void set_compact(bool compact) {
  krel_font& f = text_font();
  f.compact = compact;
  render_native_font_glyphs(f);
  broadcast_text_font_changed();
}
