// The layout pass's inputs as one line of text: the main window writes it to the debug log with
// every layout, so a test (or a reader of the log) can run the same pass again and compare.
#pragma once

#include <string>

#include "client/layout/main_window_layout.h"

// "width=984 height=728 layout=2 input_height=24 output_scroll_bar=0", then one
// "request=SLOT[:FIELD=VALUE,...]" per request in the order the parts made them, with the fields
// that differ from a default request ("request=right_column:height=130",
// "request=above_command_line:order=last,height=42").
std::string describe_layout_inputs(int width, int height, const layout_settings& settings, const layout_parts& parts);
// Reads what describe_layout_inputs wrote (anywhere in text); false when a window field is
// missing or a request does not read as one.
bool parse_layout_inputs(const char* text, int& width, int& height, layout_settings& settings, layout_parts& parts);
