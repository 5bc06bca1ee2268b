// The main window's own surface: the generated background bitmap behind the widgets and the logo
// block with the game's web host, whose click opens the game's main web page.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include <algorithm>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/shell/client_context.h"
#include "client/shell/main_window.h"
#include "core/log.h"
#include "core/string_buffer.h"

namespace {

// The logo picture: the game's name in a bevelled plate.
wxBitmap draw_logo_picture() {
  // Draws a 150 by 40 plate: a gradient from top to bottom, a gold frame inset by one pixel, and
  // the name centred. For example, a text extent of 110 by 22 is drawn at (20, 9).
  const int width = 150, height = 40;
  wxBitmap logo(width, height, 24);
  wxMemoryDC dc(logo);
  dc.GradientFillLinear(wxRect(0, 0, width, height), wxColour(96, 16, 16), wxColour(24, 0, 0), wxSOUTH);
  dc.SetPen(wxPen(wxColour(200, 160, 64)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(1, 1, width - 2, height - 2);
  dc.SetFont(wxFont(wxFontInfo(14).Family(wxFONTFAMILY_ROMAN).Bold()));
  dc.SetTextForeground(wxColour(240, 208, 96));
  wxSize text = dc.GetTextExtent("Brindlemark");
  dc.DrawText("Brindlemark", (width - text.x) / 2, (height - text.y) / 2);
  // Deselecting the bitmap detaches it from the memory DC, so the bitmap can be returned and drawn
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return logo;
}

wxFont host_font() { return wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).Underlined()); }

// The port is added only when it is not 80. For example, port 8080 gives "host:8080".
std::string web_host_text(const krel_client_system_config& system) {
  std::string host = system.effective_web_host();
  if (system.effective_web_port() != 80) host += ":" + std::to_string(system.effective_web_port());
  return host;
}

}  // namespace

// Each side is clamped to at least 1, so a zero-sized client area still asks for a 1 by 1
// background. The carrier is marked stale only when a new bitmap was actually drawn, which makes
// the next paint rebuild its copy.
void krel_mw::redraw_background() {
  wxSize size = GetClientSize();
  const TConfig& config = this->config();
  if (background_.redraw(std::max(size.x, 1), std::max(size.y, 1), config.get_theme_bg_setting(),
                         config.get_current_background_theme()) == krel_window_background::outcome::drawn) {
    background_carrier_stale_ = true;
  }
}

// Left empty so the default erase does not paint the window before OnPaint covers the whole client
// with the background.
void krel_mw::OnEraseBackground(wxEraseEvent&) {}

void krel_mw::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const krel_bitmap* bitmap = background_.bitmap();
  if (!bitmap) {
    if (debug_level > 1) log_printf("Error in krel_mw::repaint_handler() - no background image?\n");
    return;
  }
  // The wx copy of the background is rebuilt only when it is stale or was never made; otherwise
  // each paint reuses it.
  if (background_carrier_stale_ || !background_carrier_.IsOk()) {
    background_carrier_.Create(bitmap->width(), bitmap->height(), 24);
    wxNativePixelData data(background_carrier_);
    if (!data) {
      if (debug_level > 1) log_printf("Error in krel_mw::repaint_handler(), pixel data failed?\n");
      // The early return leaves the stale flag set, so the next paint tries the conversion again.
      return;
    }
    wxNativePixelData::Iterator row_start(data);
    for (int y = 0; y < bitmap->height(); ++y) {
      wxNativePixelData::Iterator out = row_start;
      const uint32_t* row = bitmap->row(y);
      // Each source pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. For
      // example, 0x00336699 gives red 0x33, green 0x66 and blue 0x99.
      for (int x = 0; x < bitmap->width(); ++x, ++out) {
        out.Red() = (unsigned char)(row[x] >> 16);
        out.Green() = (unsigned char)(row[x] >> 8);
        out.Blue() = (unsigned char)row[x];
      }
      // Each row starts again from row_start moved down one line, rather than carrying on from
      // where out stopped.
      row_start.OffsetY(data, 1);
    }
    background_carrier_stale_ = false;
  }
  dc.DrawBitmap(background_carrier_, 0, 0, false);

  // Drawn once, at the first paint.
  if (!logo_.IsOk()) logo_ = draw_logo_picture();
  const wxBitmap& logo = logo_;
  const wxString host = wxString::FromUTF8(web_host_text(context_.system).c_str());
  dc.SetFont(host_font());
  wxSize text = dc.GetTextExtent(host);
  const int W = GetClientSize().x, H = GetClientSize().y;
  const int lw = logo.GetWidth(), lh = logo.GetHeight(), tw = text.x, th = text.y;
  // The block is as wide as the wider of the logo and the host text, and the text overlaps the
  // logo's height by 5. For example, a 150 by 40 logo and a 120 by 14 text give a block of 150 by
  // 49.
  const int cw = std::max(lw, tw), ch = lh + th - 5;
  int layout = config().get_current_layout();
  wxPoint logo_at, text_at, origin;
  // Layout 2 puts the block at the top left, layout 1 at the bottom left, and any other value at
  // the bottom right. In an 800 by 600 client, the bottom right puts the logo at (650, 556), the
  // text at (665, 586) and the block at (650, 551).
  if (layout == 2) {
    logo_at = {cw / 2 - lw / 2, 0};
    text_at = {cw / 2 - tw / 2, lh - 5};
    origin = {0, 0};
  } else if (layout == 1) {
    logo_at = {cw / 2 - lw / 2, H - lh - th + 10};
    text_at = {cw / 2 - tw / 2, H - th};
    origin = {0, H - ch};
  } else {
    logo_at = {W - cw / 2 - lw / 2, H - lh - th + 10};
    text_at = {W - cw / 2 - tw / 2, H - th};
    origin = {W - cw, H - ch};
  }
  dc.DrawBitmap(logo, logo_at, false);
  dc.SetTextForeground(*wxWHITE);
  dc.SetTextBackground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  dc.DrawText(host, text_at);
  // The clickable block is set again at every paint, so after a resize or a layout change it
  // matches where the logo was last drawn.
  logo_click_.set_block(origin.x, origin.y, cw, ch);
}

// A press strictly inside the logo block opens the page once; dragging across the block or
// holding the button there does not open it again.
void krel_mw::OnMouse(wxMouseEvent& event) {
  // Skipping lets every other handler still receive the mouse event.
  event.Skip();
  const wxEventType type = event.GetEventType();
  pointer_event kind = pointer_event::other;
  // Only left press, double press and release are told apart. Every other event goes as "other"
  // along with the button state, which lets the click logic tell a drag from a fresh press.
  if (type == wxEVT_LEFT_DOWN) kind = pointer_event::left_press;
  else if (type == wxEVT_LEFT_DCLICK) kind = pointer_event::left_double_press;
  else if (type == wxEVT_LEFT_UP) kind = pointer_event::left_release;
  const wxPoint p = event.GetPosition();
  logo_click_.mouse(kind, p.x, p.y, event.LeftIsDown());
}

void krel_mw::open_main_web_page() {
  const krel_client_system_config& system = context_.system;
  krel_string_buffer url("http://");
  url.append(system.effective_web_host());
  if (system.effective_web_port() != 80) url.appendf(":%d", system.effective_web_port());
  url.append("/?from=client");
  open_url(url.text());
  show_message_block("Opening the main Brindlemark web page in your browser...");
}
