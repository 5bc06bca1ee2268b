// Chosen font faces on a real (virtual) display: a stored face reaches the toolkit's font and the
// glyphs drawn from it; a face the machine lacks, or a proportional face for the text font, leaves
// the fixed-pitch family.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fontenum.h>
#include <wx/init.h>

#include <string>
#include <vector>

#include "client/drawing/wx_fonts.h"
#include "client/widget_base/fonts.h"

namespace {

class native_fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "native_font_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  // The fixed-pitch faces of the usual Debian font packages that this machine has.
  static std::vector<std::string> installed_fixed_faces() {
    std::vector<std::string> faces;
    for (const char* face : {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono"}) {
      if (wxFontEnumerator::IsValidFacename(face)) faces.push_back(face);
    }
    return faces;
  }
};

// The glyph pixels of a few letters whose shapes differ between faces.
std::vector<uint32_t> letter_pixels(const krel_font& font) {
  std::vector<uint32_t> pixels;
  for (char c : std::string("agQ@&")) {
    const krel_bitmap* g = font.glyph(c);
    if (!g) continue;
    pixels.push_back(uint32_t(g->width()) << 16 | uint32_t(g->height()));
    for (int y = 0; y < g->height(); ++y)
      for (int x = 0; x < g->width(); ++x) pixels.push_back(g->row(y)[x]);
  }
  return pixels;
}

TEST_F(native_fonts, a_stored_face_gives_a_toolkit_font_of_that_face) {
  const auto faces = installed_fixed_faces();
  if (faces.empty()) GTEST_SKIP() << "none of the usual fixed-pitch faces is installed";
  for (const std::string& face : faces) {
    // What the font dialog stores is the native description; the face comes back out of it.
    const std::string stored = native_font(face, 11).GetNativeFontInfoDesc().ToStdString(wxConvUTF8);
    EXPECT_EQ(face_from_description(stored), face) << stored;
    const std::string usable = usable_face(face_from_description(stored), true);
    EXPECT_EQ(usable, face);
    wxFont font = native_font(usable, 11);
    ASSERT_TRUE(font.IsOk());
    EXPECT_EQ(font.GetFaceName().ToStdString(wxConvUTF8), face);
    EXPECT_EQ(font.GetPointSize(), 11);
  }
  // A bare face name, as a hand-edited configuration may hold it.
  EXPECT_EQ(face_from_description(faces.front()), faces.front());
  EXPECT_EQ(face_from_description(""), "");
}

TEST_F(native_fonts, unknown_or_proportional_faces_leave_the_fixed_pitch_family) {
  EXPECT_EQ(usable_face("No Such Face Anywhere", true), "");
  EXPECT_EQ(usable_face("No Such Face Anywhere", false), "");
  EXPECT_EQ(usable_face("", false), "");
  wxFont fallback = native_font("", 10);
  ASSERT_TRUE(fallback.IsOk());
  EXPECT_TRUE(fallback.IsFixedWidth());
  if (wxFontEnumerator::IsValidFacename("DejaVu Sans")) {
    EXPECT_EQ(usable_face("DejaVu Sans", true), "") << "a proportional face offered for the text font";
    EXPECT_EQ(usable_face("DejaVu Sans", false), "DejaVu Sans") << "the button font may be proportional";
  }
}

TEST_F(native_fonts, a_looks_fonts_draw_their_glyphs_from_the_chosen_face) {
  const auto faces = installed_fixed_faces();
  if (faces.size() < 2) GTEST_SKIP() << "two fixed-pitch faces are needed to tell them apart";
  widget_look look(render_native_font_glyphs);
  widget_look other(render_native_font_glyphs);
  const krel_font& text = look.text_font();
  const auto family = letter_pixels(text);
  set_text_font(look, faces[0], 16);
  EXPECT_EQ(text.face, faces[0]);
  EXPECT_EQ(text.point_size, 16);
  const auto first = letter_pixels(text);
  set_text_font(look, faces[1], 16);
  EXPECT_EQ(text.face, faces[1]);
  EXPECT_NE(letter_pixels(text), first) << faces[0] << " and " << faces[1] << " drew the same glyphs";
  // A size step keeps the face.
  set_text_font_size(look, 17);
  EXPECT_EQ(text.face, faces[1]);
  // An unknown face falls back to the family: the glyphs of the empty face.
  set_text_font(look, "No Such Face Anywhere", 17);
  EXPECT_EQ(text.face, "");

  set_button_font(look, faces[0], 12);
  EXPECT_EQ(look.button_font().face, faces[0]);
  EXPECT_EQ(look.button_font().point_size, 12);
  set_button_font(look, "No Such Face Anywhere", 12);
  EXPECT_EQ(look.button_font().face, "");

  // Another look's fonts stayed as they were made: the family at 9 points.
  EXPECT_EQ(other.text_font().face, "");
  EXPECT_EQ(other.text_font().point_size, 9);
  EXPECT_EQ(letter_pixels(other.text_font()), family);
  EXPECT_EQ(other.button_font().point_size, 9);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
