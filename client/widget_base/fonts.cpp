/*
 * Applies face, size and compact changes to a look's button and text fonts. Each setter writes the
 * font in place, re-renders its glyphs, and then broadcasts the change. Rendering comes before the
 * broadcast, so listeners read the new glyphs.
 */
#include "client/widget_base/fonts.h"

#include "client/drawing/wx_fonts.h"
#include "client/widget_base/embedded_window.h"

void set_button_font(widget_look& look, const std::string& face, int points) {
  krel_font& f = look.button_font();
  std::string usable = usable_face(face, false);
  // The check compares against the resolved face, not the requested one. A repeat request that
  // resolves to the current face and size skips both rendering and the broadcast.
  if (f.point_size == points && f.face == usable) return;
  f.point_size = points;
  f.face = std::move(usable);
  render_native_font_glyphs(f);
  broadcast_button_font_changed();
}

void set_text_font(widget_look& look, const std::string& face, int points) {
  krel_font& f = look.text_font();
  std::string usable = usable_face(face, true);
  if (f.point_size == points && f.face == usable) return;
  f.point_size = points;
  f.face = std::move(usable);
  render_native_font_glyphs(f);
  broadcast_text_font_changed();
}

void set_text_font_size(widget_look& look, int points) { set_text_font(look, look.text_font().face, points); }

// It has no unchanged check: every call re-renders and broadcasts.
void set_compact(widget_look& look, bool compact) {
  krel_font& f = look.text_font();
  f.compact = compact;
  render_native_font_glyphs(f);
  broadcast_text_font_changed();
}
