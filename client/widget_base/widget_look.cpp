/*
 * Holds the look's fonts, theme, palette mode and tooltip flag. Each setter reports whether the
 * value changed, so callers broadcast only real changes.
 */
#include "client/widget_base/widget_look.h"

#include "core/log.h"

widget_look::widget_look(font_renderer render) : button_theme_(find_button_theme(default_button_theme)) {
  if (!render) return;
  render(button_font_);
  render(text_font_);
}

int widget_look::set_button_theme(int index) {
  const krel_button_theme* theme = find_button_theme(index);
  if (!theme) {
    if (debug_level > 0) log_printf("Error in set_button_theme_color() - null theme for index %d.\n", index);
    // With grey already selected, an unknown index falls back to grey and returns 0.
    theme = find_button_theme(default_button_theme);
  }
  // Themes compare by pointer, since each index resolves to one table entry.
  if (theme == button_theme_) return 0;
  button_theme_ = theme;
  return 1;
}

bool widget_look::set_palette_mode(int mode) {
  if (mode == palette_mode_) return false;
  palette_mode_ = mode;
  return true;
}

bool widget_look::set_tooltips(bool shown) {
  if (shown == tooltips_) return false;
  tooltips_ = shown;
  return true;
}
