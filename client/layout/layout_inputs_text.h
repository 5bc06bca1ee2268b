// The layout pass's inputs as one line of text: the main window writes it to the debug log with
// every layout, so a test (or a reader of the log) can run the same pass again and compare.
#pragma once

#include <string>

#include "client/layout/main_window_layout.h"

// "width=984 height=728 layout=2 automap_display=1 ..." with every setting and part field, then
// one "request=SLOT:HEIGHT" per request a part made itself.
std::string describe_layout_inputs(int width, int height, const layout_settings& settings, const layout_parts& parts);
// Reads what describe_layout_inputs wrote (anywhere in text); false when a field is missing.
bool parse_layout_inputs(const char* text, int& width, int& height, layout_settings& settings, layout_parts& parts);
