// Direction buttons: the exit mask lights exactly the buttons of its bits; "Out" is always lit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/widgets/direction_buttons/direction_buttons_model.h"

namespace {

// Collects the labels of every table entry that direction_button_lit reports lit for the mask, so
// the table's order doesn't matter.
std::set<std::string> lit_for(int mask) {
  std::set<std::string> lit;
  for (const auto& b : direction_button_table())
    if (direction_button_lit(b, mask)) lit.insert(b.label);
  return lit;
}

TEST(DirectionButtons, TheExitMaskLightsItsButtons) {
  // Bit 0x01 lights N and 0x100 lights Up; Out is expected in every set, whatever the mask.
  EXPECT_EQ(lit_for(0x01 | 0x100), (std::set<std::string>{"N", "Up", "Out"}));
  EXPECT_EQ(lit_for(0), (std::set<std::string>{"Out"}));
  // 0x3ff sets the ten low bits, which light ten buttons; with Out that makes eleven labels.
  EXPECT_EQ(lit_for(0x3ff).size(), 11u);
  EXPECT_EQ(lit_for(0x200 | 0x20 | 0x08), (std::set<std::string>{"Down", "SW", "SE", "Out"}));
}

TEST(DirectionButtons, TheButtonsFillThePanelWithoutOverlapping) {
  const auto& table = direction_button_table();
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& a = table[i];
    EXPECT_LE(a.x + a.width, direction_panel_width) << a.label;
    EXPECT_LE(a.y + a.height, direction_panel_height) << a.label;
    for (size_t j = i + 1; j < table.size(); ++j) {
      const auto& b = table[j];
      // Two rectangles are apart when one ends at or before the other starts on either axis, so
      // shared edges pass.
      bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << a.label << " / " << b.label;
    }
  }
}

}  // namespace
