/*
 * Parses the server's map text into the automap grid. Byte 0 becomes a slide direction. A single
 * reader then walks five fixed-size sections of line-feed-ended rows, and each section's lambda
 * decodes one byte into one field of one grid cell. A byte left after the last section may start a
 * flash. The sections share the reader's position and the result's bogus list, so they must be
 * read in this order; slide_offset turns the slide into the pixel offset the new map starts from.
 */
#include "client/widgets/automap/map_text.h"

#include <cstring>

#include "core/log.h"

namespace {

// Reads the sections row by row. A position past the end means every remaining section is
// empty.
class map_text_reader {
 public:
  map_text_reader(const unsigned char* text, int length, map_text_result& result)
      : text_(text), length_(length), result_(result) {}

  bool at_end() const { return pos_ >= length_; }
  int position() const { return pos_; }
  void seek(int pos) { pos_ = pos; }

  // One section of rows, each of up to width characters; store(row, column, byte) places one.
  template <typename Store>
  void section(const char* name, int rows, int width, Store store) {
    for (int row = 0; row < rows; ++row) {
      skip_line_feeds();  // a blank line is never a row
      // Text that ends mid-section leaves the remaining rows and sections unwritten, and
      // parse_map_text has already cleared them.
      if (at_end()) return;
      int column = 0;
      while (column < width && !at_end() && text_[pos_] != '\n') store(row, column++, text_[pos_++]);
      // A row that filled its whole width but is not followed by a line feed is recorded once,
      // with the first extra byte as its code, or 0 if the text ended exactly there. The rest of
      // that line is skipped so the next row starts after a line feed.
      if (column == width && (at_end() || text_[pos_] != '\n')) {
        int code = at_end() ? 0 : text_[pos_];
        result_.bogus.push_back({name, code});
        if (debug_level > 1)
          log_printf("Error in krel_automap_renderer::display_socket_data() - bogus char '%d' found in section %s.\n",
                     code, name);
        while (!at_end() && text_[pos_] != '\n') ++pos_;
      }
    }
    // Trailing line feeds are consumed, so the next section or the flash byte starts on a
    // non-line-feed byte.
    skip_line_feeds();
  }

 private:
  void skip_line_feeds() {
    while (!at_end() && text_[pos_] == '\n') ++pos_;
  }

  const unsigned char* text_;
  int length_;
  int pos_ = 1;  // byte 0 is the movement code
  map_text_result& result_;
};

}  // namespace

// Sections are compared by content with strcmp, not by pointer, so equal names from different
// string literals match.
bool map_bogus_char::operator==(const map_bogus_char& o) const {
  return code == o.code && std::strcmp(section, o.section) == 0;
}

map_slide slide_from_code(int code) {
  switch (code) {
    case 'A': return map_slide::north;
    case 'B': return map_slide::east;
    case 'C': return map_slide::south;
    case 'D': return map_slide::west;
    case 'E': return map_slide::northeast;
    case 'F': return map_slide::southeast;
    case 'G': return map_slide::southwest;
    case 'H': return map_slide::northwest;
    default: return map_slide::none;
  }
}

map_offset slide_offset(map_slide slide, int zoom) {
  // One room step spans two cells of zoom pixels; at zoom 8, north gives {0, 16}. A none slide
  // falls through to the zero offset.
  const int room = 2 * zoom;
  switch (slide) {
    case map_slide::north: return {0, room};
    case map_slide::east: return {-room, 0};
    case map_slide::south: return {0, -room};
    case map_slide::west: return {room, 0};
    case map_slide::northeast: return {-room, room};
    case map_slide::southeast: return {-room, -room};
    case map_slide::southwest: return {room, -room};
    case map_slide::northwest: return {room, room};
    case map_slide::none: break;
  }
  return {};
}

map_text_result parse_map_text(const char* text, int length, automap_grid& grid) {
  // Clearing first means empty or short text leaves nothing of the previous map.
  grid.clear();
  map_text_result result;
  if (!text || length <= 0) return result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  result.slide = slide_from_code(bytes[0]);

  map_text_reader reader(bytes, length, result);
  using automap::grid_size;
  // Section 1: horizontal edges at even y, odd x.
  reader.section("1", 12, 11, [&](int row, int col, int c) { grid.at(2 * col + 1, 2 * row).code = c - 64; });
  // Section 2: vertical edges at odd y, even x.
  reader.section("2", 11, 12, [&](int row, int col, int c) { grid.at(2 * col, 2 * row + 1).code = c - 64; });
  // Sections 2a and 2b: the two diagonals of each corner.
  reader.section("2a", 12, 12, [&](int row, int col, int c) { grid.at(2 * col, 2 * row).code = c & 0x3f; });
  // Section 2b must run after 2a, which writes the whole code. This keeps 2a's low six bits and
  // puts the second diagonal, also masked to six bits, at bit 16 and up.
  reader.section("2b", 12, 12, [&](int row, int col, int c) {
    automap_cell& cell = grid.at(2 * col, 2 * row);
    cell.code = (cell.code & 0x3f) | ((c & 0x3f) << 16);
  });
  // Section 3: rooms, four characters each.
  reader.section("3", 11, 44, [&](int row, int col, int c) {
    // Each room takes four columns. For column 9 the room is at x = 2 * (9 / 4) + 1 = 5, and 9 % 4
    // = 1 selects marks. Bytes are offset by 64, so 'A' stores 1.
    automap_cell& room = grid.at(2 * (col / 4) + 1, 2 * row + 1);
    switch (col % 4) {
      case 0: room.terrain = c - 64; break;
      case 1: room.marks = c - 64; break;
      case 2: room.seed = c - 64; break;
      default: room.spare = c - 64; break;
    }
  });
  static_assert(grid_size == 23, "the sections describe a 23 x 23 grid");

  // Any byte other than 'A' or 'B' here leaves the flash mode and level at 0.
  if (!reader.at_end()) {
    int flash = bytes[reader.position()];
    if (flash == 'A') {
      result.flash_mode = 1;
      result.flash_level = 1;
    } else if (flash == 'B') {
      result.flash_mode = 2;
      result.flash_level = 9;
    }
  }
  return result;
}
