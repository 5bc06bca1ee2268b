#include "client/drawing/wx_fonts.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

void render_native_font_glyphs(krel_prerendered_font& font) {
  wxFont native(wxFontInfo(font.point_size).Family(wxFONTFAMILY_TELETYPE));
  wxBitmap scratch(64, 64, 24);
  wxMemoryDC dc(scratch);
  dc.SetFont(native);
  for (int c = 32; c <= 126; ++c) {
    wxString text(char(c), size_t(1));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    wxBitmap cell(w, h, 24);
    {
      wxMemoryDC cell_dc(cell);
      cell_dc.SetFont(native);
      cell_dc.SetBackground(*wxBLACK_BRUSH);
      cell_dc.Clear();
      cell_dc.SetTextForeground(*wxWHITE);
      cell_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      cell_dc.DrawText(text, 0, 0);
    }
    wxImage image = cell.ConvertToImage();
    auto glyph = std::make_unique<krel_bitmap>(w, h);
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; ++y) {
      uint32_t* row = glyph->row(y);
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
        row[x] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
      }
    }
    font.set_glyph(c, std::move(glyph));
  }
  dc.SelectObject(wxNullBitmap);
}
