/*
 * Provides the base of the client's own widgets. Each one renders into a krel_bitmap sized to its
 * client area, which is copied to the screen through a 24-bit toolkit bitmap on paint. The look is
 * found by walking up the parents to the nearest widget_look_source, falling back to one static
 * default. The broadcast functions walk every top-level window's tree and call one hook on each
 * embedded window found.
 */
#include "client/widget_base/embedded_window.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/rawbmp.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

#include "client/drawing/wx_fonts.h"
#include "core/log.h"

namespace {

// Depth first, with a parent listed before its children.
void collect_embedded(wxWindow* window, std::vector<krel_embedded_window*>& into) {
  if (auto* embedded = dynamic_cast<krel_embedded_window*>(window)) into.push_back(embedded);
  for (wxWindow* child : window->GetChildren()) collect_embedded(child, into);
}

// Every embedded window lives under one of the toolkit's top-level windows, so the window tree
// is the list of them; no registry of our own has to be kept in step with it.
template <typename Fn>
void broadcast(Fn fn) {
  // The list is complete before any hook runs, so no hook runs while child lists are being walked.
  std::vector<krel_embedded_window*> windows;
  for (wxWindow* top : wxTopLevelWindows) collect_embedded(top, windows);
  for (auto* w : windows) fn(w);
}

}  // namespace

widget_look* source_look_of(wxWindow* window) {
  // The window itself is checked first, then each parent outward, so the nearest source wins.
  for (; window; window = window->GetParent()) {
    if (auto* source = dynamic_cast<widget_look_source*>(window)) return &source->look();
  }
  return nullptr;
}

const widget_look& look_of(const wxWindow* window) {
  // The const_cast only reuses the search; the look is handed back as const.
  if (widget_look* look = source_look_of(const_cast<wxWindow*>(window))) return *look;
  // Never written: set up once, like the tables it points into.
  static const widget_look defaults(render_native_font_glyphs);
  return defaults;
}

krel_embedded_window::krel_embedded_window(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE | wxWANTS_CHARS) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Matches the bitmap to the initial 20x20 size so the first paint has the right size before any
  // size event.
  fit_bitmap(20, 20);
  Bind(wxEVT_PAINT, &krel_embedded_window::OnPaint, this);
  Bind(wxEVT_SIZE, &krel_embedded_window::OnSize, this);
}

krel_embedded_window::~krel_embedded_window() = default;

bool krel_embedded_window::fit_bitmap(int width, int height) {
  // Clamped so the bitmap is never zero-sized. Returns true only when the size changed, which
  // resized() receives as 1.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (bitmap_.width() == width && bitmap_.height() == height) return false;
  bitmap_.resize(width, height);
  return true;
}

void krel_embedded_window::set_size(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  bool recreated = fit_bitmap(width, height);
  SetSize(width, height);
  resized(recreated ? 1 : 0);
}

void krel_embedded_window::set_rect(int x, int y, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  bool recreated = fit_bitmap(width, height);
  SetSize(x, y, width, height);
  resized(recreated ? 1 : 0);
}

void krel_embedded_window::OnSize(wxSizeEvent& event) {
  wxSize size = GetClientSize();
  bool recreated = fit_bitmap(size.GetWidth(), size.GetHeight());
  resized(recreated ? 1 : 0);
  // Refresh(false) skips erasing the background, since the paint covers every pixel. Skip() lets
  // the size event go on to the toolkit.
  Refresh(false);
  event.Skip();
}

const krel_bitmap& krel_embedded_window::render_now() {
  render(bitmap_);
  return bitmap_;
}

void krel_embedded_window::OnPaint(wxPaintEvent&) {
  // wx needs a paint DC to be made in a paint handler, even when nothing is drawn.
  wxPaintDC dc(this);
  if (!IsShown()) return;
  render(bitmap_);
  const int w = bitmap_.width(), h = bitmap_.height();
  // The toolkit bitmap only carries the pixels to the screen; it is kept while the size holds.
  if (!carrier_.IsOk() || carrier_.GetWidth() != w || carrier_.GetHeight() != h) carrier_.Create(w, h, 24);
  wxNativePixelData data(carrier_);
  if (data) {
    wxNativePixelData::Iterator row_start(data);
    for (int y = 0; y < h; ++y) {
      wxNativePixelData::Iterator out = row_start;
      const uint32_t* row = bitmap_.row(y);
      for (int x = 0; x < w; ++x, ++out) {
        // Pixels are 0xRRGGBB and the top byte is ignored: 0x00c08040 gives red 0xc0, green 0x80
        // and blue 0x40.
        uint32_t p = row[x];
        out.Red() = (unsigned char)(p >> 16);
        out.Green() = (unsigned char)(p >> 8);
        out.Blue() = (unsigned char)p;
      }
      // row_start moves down one row; out walks along the current row.
      row_start.OffsetY(data, 1);
    }
  } else {
    if (debug_level > 1) log_printf("Error in krel_embedded_window::OnPaint(), pixel data failed?\n");
    return;
  }
  dc.DrawBitmap(carrier_, 0, 0, false);
}

void krel_embedded_window::set_tooltip(const wxString& text) {
  tooltip_ = text;
  apply_tooltip();
}

void krel_embedded_window::apply_tooltip() {
  // The tooltip is shown only when the look, this window and a non-empty text all allow it.
  // Otherwise it is removed, which is how broadcast_tooltips_changed switches every window.
  if (look().tooltips() && tooltip_allowed_ && !tooltip_.empty()) SetToolTip(tooltip_);
  else UnsetToolTip();
}

void broadcast_button_font_changed() { broadcast([](krel_embedded_window* w) { w->button_font_changed(); }); }
void broadcast_button_theme_changed() { broadcast([](krel_embedded_window* w) { w->button_theme_changed(); }); }
void broadcast_text_font_changed() { broadcast([](krel_embedded_window* w) { w->text_font_changed(); }); }
void broadcast_palette_changed() { broadcast([](krel_embedded_window* w) { w->palette_changed(); }); }
void broadcast_tooltips_changed() { broadcast([](krel_embedded_window* w) { w->apply_tooltip(); }); }
