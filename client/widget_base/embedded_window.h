// krel_embedded_window: the base of the client's own widgets. It renders into an off-screen
// krel_bitmap of its client size and copies it to the screen on paint; the font and theme
// broadcasts reach every one in the window tree. krel_transparent_window places children inside a rectangle of
// its parent without a window of its own.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "client/drawing/krel_bitmap.h"
#include "client/widget_base/widget_look.h"

// A window whose look its descendants share: the main window (from the client context) or a
// test's host frame.
class widget_look_source {
 public:
  virtual ~widget_look_source() = default;
  virtual widget_look& look() = 0;
};

// The look of the nearest source among window and its ancestors; a window outside any source is
// drawn with the defaults, which nothing changes.
const widget_look& look_of(const wxWindow* window);
// The nearest source's look, to change; null outside any source.
widget_look* source_look_of(wxWindow* window);

class krel_embedded_window : public wxWindow {
 public:
  krel_embedded_window(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~krel_embedded_window() override;

  virtual void resized(int /*recreated*/) {}
  virtual void render(krel_bitmap& /*bitmap*/) {}
  virtual void button_font_changed() {}
  virtual void button_theme_changed() {}
  virtual void text_font_changed() {}
  virtual void palette_changed() {}
  virtual void set_size(int width, int height);
  virtual void set_rect(int x, int y, int width, int height);
  virtual void relayout() { resized(1); }

  void set_tooltip(const wxString& text);
  // Shows the tooltip or takes it away, as the look's tooltip switch says.
  void apply_tooltip();
  // What this window is drawn with: its main window's look (see widget_look.h).
  const widget_look& look() const { return look_of(this); }
  krel_bitmap& bitmap() { return bitmap_; }
  // Renders and returns the bitmap as the next paint would show it (tests, screenshots).
  const krel_bitmap& render_now();

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  bool fit_bitmap(int width, int height);

  krel_bitmap bitmap_{1, 1};
  wxBitmap carrier_;
  wxString tooltip_;
  bool tooltip_allowed_ = true;
};

void broadcast_button_font_changed();
void broadcast_button_theme_changed();
void broadcast_text_font_changed();
void broadcast_palette_changed();
void broadcast_tooltips_changed();

class krel_transparent_window {
 public:
  explicit krel_transparent_window(wxWindow* parent) : parent_(parent) {}
  virtual ~krel_transparent_window() = default;
  virtual void show(bool /*shown*/) {}
  virtual void layout() {}
  void set_rect(int x, int y, int width, int height) {
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    layout();
  }
  void set_shown(bool shown) {
    shown_ = shown;
    show(shown);
  }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool shown() const { return shown_; }
  wxWindow* parent() const { return parent_; }

 private:
  int x_ = 0, y_ = 0, width_ = 10, height_ = 10;
  bool shown_ = true;
  wxWindow* parent_;
};
