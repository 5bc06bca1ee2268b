/*
 * Parses the group update into members, works out row positions and heights, and draws them.
 * update_group calls parse_update_line once per line until a line is rejected or the member limit
 * is reached. rows() is the single place that positions rows: render and tooltip_at both use it,
 * and required_height adds up the same heights, gaps and one-pixel spacings. Bars are drawn by
 * draw_group_bar, which fills from the left in the own area and from the right when docked.
 */
#include "client/widgets/group_display/group_model.h"

#include <algorithm>
#include <climits>

#include "core/log.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return is_blank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, a digit, then digits; leading white space (line ends too) is skipped.
// Values beyond the int range saturate.
const char* read_int(const char* p, int* value) {
  while (is_space(*p)) ++p;
  // The sum is capped at INT_MAX + 1 so that "-2147483648" reaches INT_MIN exactly, while larger
  // magnitudes clamp; "99999999999" gives INT_MAX.
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!is_digit(*p)) return nullptr;
  long long v = 0;
  for (; is_digit(*p); ++p) v = std::min(v * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
  if (negative) v = -v;
  *value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  return p;
}

struct bar_colours {
  krel_rgb fill, edge;
};
constexpr bar_colours health_colours{{160, 0, 0}, {255, 64, 128}};
constexpr bar_colours mana_colours{{0, 64, 160}, {64, 128, 255}};
constexpr bar_colours move_colours{{192, 192, 0}, {255, 255, 128}};

void draw_group_bar(krel_bitmap& b, int x, int y, int length, int height, int value, int maximum,
                    const bar_colours& c, const krel_group_look& look) {
  // A bar with no value and no maximum draws nothing, not even its frame lines.
  if (value <= 0 && maximum <= 0) return;
  // The fill is the bar length scaled by value over maximum, clamped to the bar; length 40, value
  // 30, maximum 120 gives 10 pixels.
  const long long raw = static_cast<long long>(length) * value / std::max(maximum, 1);
  const int fill = static_cast<int>(std::clamp<long long>(raw, 0, length));
  const bool from_right = look.placement == group_placement::docked;
  const bool horizontal = !look.vertical;
  const krel_rgb grey(128, 128, 128), dark(64, 64, 64);
  // Horizontal bars get a grey middle line and end ticks; vertical bars get a dark line on their
  // starting side and along the bottom.
  if (horizontal) {
    const int middle = y + height / 2;
    b.DrawLine(x, middle, x + length - 1, middle, grey);
    b.DrawLine(x - 1, y, x - 1, y + height - 1, grey);
    b.DrawLine(x + length, y, x + length, y + height - 1, grey);
  } else {
    const int start = from_right ? x + length : x - 1;
    b.DrawLine(start, y, start, y + height - 1, dark);
    b.DrawLine(x, y + height - 1, x + length - 1, y + height - 1, dark);
  }
  // The filled part: [x, x + fill) from the left, [x + length - fill, x + length) from the right;
  // inverted bars fill the other part.
  int full_from = from_right ? x + length - fill : x;
  int full_to = from_right ? x + length : x + fill;
  int boundary = from_right ? x + length - fill : x + fill - 1;
  if (look.inverted_bars) {
    full_from = from_right ? x : x + fill;
    full_to = from_right ? x + length - fill : x + length;
  }
  // Bars of 3 pixels or more leave a one-pixel margin above and below the fill.
  const int top = height >= 3 ? y + 1 : y;
  const int bottom = height >= 3 ? y + height - 2 : y + height - 1;
  if (full_to > full_from) {
    b.DrawFilledRectangle(full_from, top, full_to - 1, bottom, c.fill);
    b.DrawLine(full_from, top, full_to - 1, top, c.edge);
  }
  // The boundary pixel marks where the value ends, and is drawn only for a partly filled bar.
  if (fill > 0 && fill < length) b.SetPixel(boundary, y + height / 2, c.edge);
}

}  // namespace

const char* krel_group_model::parse_update_line(const char* text, krel_group_member& member) {
  int values[6];
  const char* p = text;
  // read_int skips line ends, so the six numbers may continue on the following lines.
  for (int i = 0; i < 6; ++i) {
    const char* after = read_int(p, &values[i]);
    if (!after) {
      if (debug_level > 1) log_printf("krel_group_display::parse_update_line() - bad value at offset %d.\n", i);
      return nullptr;
    }
    p = after;
  }
  member.hp = values[0], member.hp_max = values[1];
  member.mana = values[2], member.mana_max = values[3];
  member.move = values[4], member.move_max = values[5];
  member.name.clear();
  member.style = 0;
  while (is_blank(*p)) ++p;
  // '-' makes a short row after the separator (style 2) and '.' a plain short row (style 1); one
  // trailing '-' or '.' is dropped, so ".Bob." gives the name Bob.
  if (*p == '-' || *p == '.') {
    member.style = *p == '-' ? 2 : 1;
    ++p;
    const char* end = p;
    while (*end && *end != '\n' && *end != '\r') ++end;
    const char* name_end = end;
    if (name_end > p && (name_end[-1] == '-' || name_end[-1] == '.')) --name_end;
    member.name.assign(p, name_end);
    p = end;
  } else {
    // A line of six numbers and nothing else is a member without a name.
    const char* end = p;
    while (*end && *end != '\n') ++end;
    // Without a marker the rest of the line up to '\n' becomes the name and the row is full; a
    // '\r' is not cut here.
    member.name.assign(p, end);
    p = end;
  }
  while (*p && *p != '\n') ++p;
  return *p ? p + 1 : p;
}

bool krel_group_model::update_group(const char* text) {
  const int before = required_height();
  members_.clear();
  const char* line = text ? text : "";
  while (*line) {
    // At max_members the rest of the text is dropped with a warning.
    if (members_.size() == max_members) {
      if (debug_level > 0)
        log_printf("Warning in krel_group_model::update_group() - more than %d members, the rest are not shown.\n",
                   int(max_members));
      break;
    }
    krel_group_member member;
    if (!parse_update_line(line, member)) break;
    members_.push_back(std::move(member));
    // The next member starts on the next line, even when this one took numbers from it.
    const char* next = line;
    while (*next && *next != '\n') ++next;
    line = *next ? next + 1 : next;
  }
  // Height rather than member count is compared, so the same number of rows in the same styles
  // reports no change.
  return required_height() != before;
}

void krel_group_model::set_font(const krel_prerendered_font& font) {
  // With "Abcdefg" 12 pixels high, full rows are 18 and short rows 10 pixels, the defaults.
  const int h = font.text_size("Abcdefg").height;
  full_height_ = std::max(2 * h - 6, 1);
  short_height_ = std::max(h - 2, 1);
}

int krel_group_model::required_height() const {
  int full = 0, short_rows = 0;
  for (const auto& m : members_) (m.style == 0 ? full : short_rows)++;
  // Each row takes its height plus one; 7 pixels cover the top line and separator, minus 6 with no
  // short rows. Two full rows of 18 give 2 * 19 + 7 - 6 = 39.
  int height = full * (full_height_ + 1) + short_rows * (short_height_ + 1) + 7;
  if (short_rows == 0) height -= 6;
  return height;
}

std::vector<krel_group_row> krel_group_model::rows() const {
  std::vector<krel_group_row> rows;
  int y = 1;
  bool separator_done = false;
  for (size_t i = 0; i < members_.size(); ++i) {
    const krel_group_member& m = members_[i];
    // The separator gap comes only before the first style 2 member: 3 pixels, plus one more when
    // rows come before it.
    if (m.style == 2 && !separator_done) {
      separator_done = true;
      if (i > 0) ++y;
      y += 3;
    }
    const int h = m.style == 0 ? full_height_ : short_height_;
    rows.push_back({y, h});
    y += h + 1;
  }
  return rows;
}

void krel_group_model::render(krel_bitmap& b, const krel_prerendered_font& font, const krel_group_look& look) const {
  b.Clear(krel_rgb(0, 0, 0));
  const int width = b.width();
  const int w = width - 2;
  const std::vector<krel_group_row> row_list = rows();
  // Bar length from the inner width w: a width of 162 gives 65 in columns, (7 * 160 - 21) / 16 -
  // 3, or 49 in rows, (160 - 3) / 3 - 3.
  int length = look.vertical ? (7 * w - 21) / 16 - 3 : (w - 3) / 3 - 3;
  length = std::max(length, 1);
  bool separator_done = false;
  for (size_t i = 0; i < members_.size(); ++i) {
    const krel_group_member& m = members_[i];
    const int y = row_list[i].y, h = row_list[i].height;
    if (m.style == 2 && !separator_done) {
      separator_done = true;
      // The separator line sits in the gap that rows() left, and is not drawn when the first
      // member starts the short rows.
      if (i > 0) b.DrawLine(2, y - 3, width - 3, y - 3, look.frame_colour);
    }
    const bool full = m.style == 0;
    const krel_text_extent extent = font.text_size(m.name.c_str());
    const int th = font.text_size("Abcdefg").height, tw = extent.width;
    int name_x, name_y;
    // In its own area names go right of the bars, except full horizontal rows, whose name sits at
    // the top left above the bars; docked, horizontal names are right-aligned.
    if (look.placement == group_placement::own_area) {
      if (!full) name_x = length + 6, name_y = y + (h - th) / 2;
      else if (look.vertical) name_x = length + 6, name_y = y + 1 + (h - th) / 2;
      else name_x = 3, name_y = y;
    } else {
      if (look.vertical) name_x = length + 6, name_y = y + 1 + (h - th) / 2;
      else if (!full) name_x = std::max(w - tw, length + 6), name_y = y + (h - th) / 2;
      else name_x = w - tw, name_y = y;
    }
    // name_y is held at 1 or more so the text never covers the top frame line.
    b.DrawTextTransparent(font.glyphs(), m.name.c_str(), name_x, std::max(name_y, 1), krel_rgb(255, 255, 255));

    if (!full) {
      // Short rows show health and movement only, each (h - 3) / 2 high, or 1 pixel when h is
      // below 5.
      const int t = h < 5 ? 1 : (h - 3) / 2;
      draw_group_bar(b, 4, y + 1, length, t, m.hp, m.hp_max, health_colours, look);
      draw_group_bar(b, 4, y + 2 + t, length, t, m.move, m.move_max, move_colours, look);
    } else if (look.vertical) {
      const int t = std::max((h - 4) / 3, 1);
      draw_group_bar(b, 4, y + 2, length, t, m.hp, m.hp_max, health_colours, look);
      draw_group_bar(b, 4, y + 3 + t, length, t, m.mana, m.mana_max, mana_colours, look);
      draw_group_bar(b, 4, y + 4 + 2 * t, length, t, m.move, m.move_max, move_colours, look);
    } else {
      const int h4 = std::max(h / 4, 1);
      // Horizontal bars sit side by side near the row bottom; h = 18 gives bars 4 pixels high at y
      // + 12, each 3 pixels apart.
      const int bar_y = y + h - 3 * h4 / 2;
      draw_group_bar(b, 4, bar_y, length, h4, m.hp, m.hp_max, health_colours, look);
      draw_group_bar(b, length + 7, bar_y, length, h4, m.mana, m.mana_max, mana_colours, look);
      draw_group_bar(b, 2 * length + 10, bar_y, length, h4, m.move, m.move_max, move_colours, look);
    }
  }
  const int height = b.height();
  // The frame is drawn last, over the rows.
  b.DrawLine(0, 0, width - 1, 0, look.frame_colour);
  b.DrawLine(0, height - 1, width - 1, height - 1, look.frame_colour);
  b.DrawLine(0, 0, 0, height - 1, look.frame_colour);
  b.DrawLine(width - 1, 0, width - 1, height - 1, look.frame_colour);
}

std::string krel_group_model::tooltip_at(int y) const {
  const std::vector<krel_group_row> row_list = rows();
  for (size_t i = 0; i < row_list.size(); ++i)
    if (y >= row_list[i].y && y < row_list[i].y + row_list[i].height)
      return "Status for group member '" + members_[i].name + "'.";
  return "";
}
