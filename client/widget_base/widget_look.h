// widget_look: what the client's own windows are drawn with — the button font (buttons, status
// widgets, labels) and the text font (scrollbacks and the command line), each a fixed-pitch font
// of 9 points until chosen otherwise, the button colour theme, the colour mode of the game text
// and whether buttons show tooltips. The client keeps one for its main
// window and every window it opens; a window finds it through its parents (look_of in
// embedded_window.h), so no window needs it handed down and none reaches for a process-wide copy.
#pragma once

#include "client/widget_base/button_themes.h"

using krel_font = krel_prerendered_font;

class widget_look {
 public:
  static constexpr int default_button_theme = 90;  // grey
  // Renders a font's glyphs from its face and size (the toolkit's renderer, render_native_font_glyphs).
  using font_renderer = void (*)(krel_font& font);

  // With a renderer both fonts are rendered at once; without one their glyphs stay empty (a look
  // that only chooses colours, as in the model tests).
  explicit widget_look(font_renderer render = nullptr);
  widget_look(const widget_look&) = delete;
  widget_look& operator=(const widget_look&) = delete;

  // The fonts change through set_button_font and set_text_font (fonts.h), which render the glyphs
  // and tell the windows.
  krel_font& button_font() { return button_font_; }
  const krel_font& button_font() const { return button_font_; }
  krel_font& text_font() { return text_font_; }
  const krel_font& text_font() const { return text_font_; }

  const krel_button_theme& button_theme() const { return *button_theme_; }
  // Selects a theme by index; an unknown index logs and selects grey. Returns 1 when the theme
  // changed (the caller then tells the windows: broadcast_button_theme_changed), 0 when it stayed.
  int set_button_theme(int index);

  // The game text's colour display mode (palettes.h: 0 default, 1 bright, 2 ZMud, 3 GMud).
  int palette_mode() const { return palette_mode_; }
  // Returns whether it changed (the caller then tells the windows: broadcast_palette_changed).
  bool set_palette_mode(int mode);

  bool tooltips() const { return tooltips_; }
  // Returns whether it changed (the caller then tells the windows: broadcast_tooltips_changed).
  bool set_tooltips(bool shown);

 private:
  krel_font button_font_;
  krel_font text_font_;
  const krel_button_theme* button_theme_;
  int palette_mode_ = 0;
  bool tooltips_ = true;
};
