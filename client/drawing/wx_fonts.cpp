#include "client/drawing/wx_fonts.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/fontutil.h>
#include <wx/image.h>


std::string face_from_description(const std::string& description) {
  if (description.empty()) return "";
  wxNativeFontInfo info;
  // A description the toolkit cannot read may still be a face name written by hand.
  if (!info.FromString(wxString::FromUTF8(description.c_str()))) return description;
  return info.GetFaceName().ToStdString(wxConvUTF8);
}

namespace {

// Whether the printable ASCII the glyph fonts hold comes out in equal widths. Measured rather than
// asked of the toolkit: fontconfig leaves some monospace faces (Noto Sans Mono among them) without
// the spacing mark that Pango's monospace test reads, because of their few wide symbols.
bool draws_ascii_in_equal_widths(const wxFont& font) {
  wxBitmap scratch(8, 8, 24);
  wxMemoryDC dc(scratch);
  dc.SetFont(font);
  wxCoord first = -1;
  for (const char* sample : {"i", "W", "m", ".", "@", "1", " "}) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(sample, &w, &h);
    if (first < 0) first = w;
    if (w != first || w <= 0) return false;
  }
  return true;
}

}  // namespace

std::string usable_face(const std::string& face, bool fixed_pitch_only) {
  if (face.empty()) return "";
  if (!wxFontEnumerator::IsValidFacename(wxString::FromUTF8(face.c_str()))) return "";
  if (!fixed_pitch_only) return face;
  // Measured on each call: a font change asks once, and the font dialog's filter keeps its own
  // answers while it is open.
  return draws_ascii_in_equal_widths(native_font(face, 12)) ? face : "";
}

wxFont native_font(const std::string& face, int points) {
  wxFontInfo info(points);
  info.Family(wxFONTFAMILY_TELETYPE);
  if (!face.empty()) info.FaceName(wxString::FromUTF8(face.c_str()));
  return wxFont(info);
}

void render_native_font_glyphs(krel_prerendered_font& font) {
  wxFont native = native_font(font.face, font.point_size);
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
