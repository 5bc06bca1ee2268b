// krel_group_model: the members of the player's group as the server's "group" status update
// lists them (six numbers and a name per line), the height the display needs and its drawing in
// either placement. No toolkit.
#pragma once

#include <string>
#include <vector>

#include "client/drawing/glyph_font.h"

struct krel_group_member {
  int hp = 0, hp_max = 0, mana = 0, mana_max = 0, move = 0, move_max = 0;
  // 0 full row; 1 short row; 2 short row after a separator before the first such member.
  int style = 0;
  std::string name;
  bool operator==(const krel_group_member&) const = default;
};

// 1: in its own area (bars fill from the left); 2: docked in the main scrollback (from the right).
enum class group_placement { own_area = 1, docked = 2 };

struct krel_group_look {
  group_placement placement = group_placement::own_area;
  bool vertical = true;       // "group_status_display" 1; 2 is the horizontal style
  bool inverted_bars = true;  // "group_status_inverted_bars": the bars show what is missing
  krel_rgb frame_colour{192, 192, 192};
};

struct krel_group_row {
  int y = 0, height = 0;
};

class krel_group_model {
 public:
  // More rows than any screen holds; a longer list is cut here.
  static constexpr size_t max_members = 100;

  // One line at text: fills member and returns where the next line starts, or returns null when
  // the line is rejected (logged with the index of the bad number). Numbers may run on over line
  // ends; the name ends at the line end.
  static const char* parse_update_line(const char* text, krel_group_member& member);

  // Replaces the members by the lines of text. The list ends at the first rejected line; a
  // rejected first line leaves no members. Returns true when the required height changed.
  bool update_group(const char* text);
  void clear() { members_.clear(); }

  const std::vector<krel_group_member>& members() const { return members_; }
  bool empty() const { return members_.empty(); }

  // Row heights from the height h of "Abcdefg" in the button font: full 2h - 6, short h - 2.
  void set_font(const krel_prerendered_font& font);
  int full_height() const { return full_height_; }
  int short_height() const { return short_height_; }
  int required_height() const;

  // Where each member's row is, in order.
  std::vector<krel_group_row> rows() const;
  void render(krel_bitmap& bitmap, const krel_prerendered_font& font, const krel_group_look& look) const;
  // "Status for group member 'name'." over a row, "" elsewhere.
  std::string tooltip_at(int y) const;

 private:
  std::vector<krel_group_member> members_;
  int full_height_ = 18, short_height_ = 10;
};
