// The logged layout line: what it reads back, how it looks, what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "client/layout/layout_inputs_text.h"

namespace {

// One request of each shape (plain height, fill, width, both orders, percent, above_bottom_row, a
// hidden corner with margin) plus a non-zero scroll bar, so a round trip exercises every field.
layout_parts every_kind_of_request() {
  layout_parts p;
  p.output_scroll_bar = 17;
  p.requests = {
      {.slot = layout_slot::right_column, .height = 130},
      {.slot = layout_slot::right_column, .fill = true},
      {.slot = layout_slot::bottom_row, .width = 358},
      {.slot = layout_slot::below_command_line, .height = 21},
      {.slot = layout_slot::above_command_line, .order = slot_order::first, .height = 26},
      {.slot = layout_slot::above_command_line, .order = slot_order::last, .height = 42},
      {.slot = layout_slot::top_of_output, .percent = 35},
      {.slot = layout_slot::left_column, .height = 91, .above_bottom_row = true},
      {.slot = layout_slot::output_corner, .width = 177, .height = 133, .margin = 8, .shown = false},
  };
  return p;
}

TEST(layout_inputs_text, reads_back_what_it_wrote) {
  layout_settings s;
  s.layout = window_layout::left_top;
  s.input_height = 48;
  const layout_parts p = every_kind_of_request();
  // The fields are wrapped in a log prefix and a trailing newline, so the parser has to pick the
  // fields out of a whole logged line.
  const std::string text = "krel_mw::layout_now() - inputs: " + describe_layout_inputs(1010, 707, s, p) + "\n";

  int width = 0, height = 0;
  layout_settings s2;
  layout_parts p2;
  // p2 starts with five stale requests; the round trip still yields exactly p's nine, so parsing
  // replaces the list instead of appending.
  p2.requests.resize(5);  // what an earlier read left does not stay
  ASSERT_TRUE(parse_layout_inputs(text.c_str(), width, height, s2, p2)) << text;
  EXPECT_EQ(width, 1010);
  EXPECT_EQ(height, 707);
  EXPECT_EQ(s2.layout, window_layout::left_top);
  EXPECT_EQ(s2.input_height, 48);
  EXPECT_EQ(p2.output_scroll_bar, 17);
  EXPECT_EQ(p2.requests, p.requests);
  // Same inputs, same rectangles.
  const layout_result a = lay_out_widgets(1010, 707, s, p), b = lay_out_widgets(width, height, s2, p2);
  EXPECT_EQ(a.main_output, b.main_output);
  EXPECT_EQ(a.requested, b.requested);
}

// A test script appends a request to a logged line in this form.
TEST(layout_inputs_text, writes_only_what_differs_from_a_plain_request) {
  layout_parts p;
  p.add(layout_request{.slot = layout_slot::above_command_line, .height = 48});
  p.add(layout_request{.slot = layout_slot::output_corner, .order = slot_order::first, .shown = false});
  // The window fields are always written, even at their defaults (layout=2, input_height=24,
  // scroll bar 0); a request writes its slot, a colon and then only its non-default fields,
  // separated by commas.
  EXPECT_EQ(describe_layout_inputs(640, 480, layout_settings{}, p),
            "width=640 height=480 layout=2 input_height=24 output_scroll_bar=0 "
            "request=above_command_line:height=48 request=output_corner:order=first,shown=0");
}

// Each case breaks one rule and gets fresh outputs, so a refusal cannot lean on state left by an
// earlier case.
TEST(layout_inputs_text, refuses_what_it_cannot_read) {
  const std::string window = "width=640 height=480 layout=2 input_height=24 output_scroll_bar=0";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a window field missing", "width=640 height=480 layout=2 input_height=24"},
      {"a layout past 2", "width=640 height=480 layout=3 input_height=24 output_scroll_bar=0"},
      {"a number with junk", "width=640x height=480 layout=2 input_height=24 output_scroll_bar=0"},
      {"an unknown slot", window + " request=middle_of_nowhere:height=5"},
      {"an unknown field", window + " request=bottom_row:depth=5"},
      {"an unknown order", window + " request=bottom_row:order=sideways"},
      {"a field without a value", window + " request=bottom_row:width"},
      {"a value that is no number", window + " request=bottom_row:width=wide"},
      {"an empty field list", window + " request=bottom_row:"},
  };
  for (const auto& c : cases) {
    int width = 0, height = 0;
    layout_settings s;
    layout_parts p;
    EXPECT_FALSE(parse_layout_inputs(c.text.c_str(), width, height, s, p)) << c.name;
  }
  int width = 0, height = 0;
  layout_settings s;
  layout_parts p;
  EXPECT_FALSE(parse_layout_inputs(nullptr, width, height, s, p));
  // A slot with no colon is read as a request with every field at its default, unlike
  // "bottom_row:" with an empty field list, which is refused.
  EXPECT_TRUE(parse_layout_inputs((window + " request=bottom_row").c_str(), width, height, s, p))
      << "a request with every field at its default";
  ASSERT_EQ(p.requests.size(), 1u);
  EXPECT_EQ(p.requests[0], layout_request{.slot = layout_slot::bottom_row});
}

// A log line cut anywhere (a log that was still being written) is read or refused, never past its
// end; once the window fields are whole, what reads are the requests before the cut.
TEST(layout_inputs_text, a_line_cut_anywhere_reads_or_is_refused) {
  const layout_parts p = every_kind_of_request();
  const std::string text = describe_layout_inputs(1010, 707, layout_settings{}, p);
  // Every cut from 0 characters to the whole text is tried; cuts the parser refuses are skipped,
  // so only the accepted ones are checked.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    int width = 0, height = 0;
    layout_settings s;
    layout_parts read;
    if (!parse_layout_inputs(part.c_str(), width, height, s, read)) continue;
    ASSERT_LE(read.requests.size(), p.requests.size()) << part;
    // The last request read may have lost fields to the cut, so only the requests before it are
    // compared with the originals.
    for (size_t i = 0; i + 1 < read.requests.size(); ++i) EXPECT_EQ(read.requests[i], p.requests[i]) << part;
  }
}

}  // namespace
