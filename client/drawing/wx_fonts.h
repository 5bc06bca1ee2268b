// Renders a native font into pre-rendered glyph bitmaps (white on black, one per character
// 32..126), the only place the drawing code meets the toolkit's fonts.
#pragma once

#include <wx/font.h>

#include <string>

#include "client/drawing/glyph_font.h"

// The face of a font as the configuration stores it (the toolkit's native description, or a bare
// face name), or "" when the text names none.
std::string face_from_description(const std::string& description);

// face when the toolkit has it (with fixed_pitch_only: when it also lists it as fixed-pitch);
// otherwise "", which stands for the toolkit's fixed-pitch family.
std::string usable_face(const std::string& face, bool fixed_pitch_only);

// A normal-weight font of that face and size; an empty face gives the fixed-pitch family.
wxFont native_font(const std::string& face, int points);

// Fills font with the glyphs of native_font(font.face, font.point_size).
void render_native_font_glyphs(krel_prerendered_font& font);
