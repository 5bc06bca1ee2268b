#include "client/display/render_list.h"

#include <cstring>

void krel_render_list::append(const char* text, int length, krel_rgb colour, int attribute_flags, int color_code) {
  // Entries hold at most one text buffer's worth (5999 characters), so one span always fits.
  uint32_t wanted = uint32_t(length < 0 ? 0 : (length > 65535 ? 65535 : length));
  uint32_t granted = 0;
  krel_text_arena::span at = arena_.reserve(wanted, &granted);
  if (granted < wanted) at = arena_.reserve(wanted, &granted);  // the rest of a block was too small
  std::memcpy(arena_.at(at), text, granted);
  entries_.push_back(entry{at.block, at.offset, colour.packed(), uint16_t(granted), uint8_t(attribute_flags),
                           uint8_t(color_code)});
  text_bytes_ += granted;
}

void krel_render_list::clear() {
  arena_.clear();
  entries_.clear();
  text_bytes_ = 0;
}

std::string krel_render_list::text(size_t i) const { return std::string(data(i), entries_[i].length); }
