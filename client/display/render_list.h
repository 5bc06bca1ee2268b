// Text a display holds back while its updates are suspended (a popup being refilled): one entry
// per run of text in one colour state, in order, as 16-byte records over a block arena. It grows
// until cleared.
#pragma once

#include <cstdint>
#include <string>

#include "client/display/chunked_store.h"
#include "client/drawing/krel_rgb.h"

class krel_render_list {
 public:
  struct entry {
    uint32_t block;
    uint32_t offset;
    uint32_t colour;
    uint16_t length;
    uint8_t attribute_flags;
    uint8_t color_code;
  };

  void append(const char* text, int length, krel_rgb colour, int attribute_flags, int color_code);
  void clear();
  size_t size() const { return entries_.size(); }
  size_t text_bytes() const { return text_bytes_; }
  const entry& at(size_t i) const { return entries_[i]; }
  std::string text(size_t i) const;
  const char* data(size_t i) const { return arena_.at({entries_[i].block, entries_[i].offset}); }
  krel_rgb colour(size_t i) const { return krel_rgb::from_hex(entries_[i].colour); }
  size_t stored_bytes() const { return arena_.bytes_reserved() + entries_.bytes_reserved(); }
  // Calls fn(text, length, colour, attribute_flags, color_code) for every entry in order.
  template <typename Fn>
  void for_each(Fn fn) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
      const entry& e = entries_[i];
      fn(data(i), int(e.length), krel_rgb::from_hex(e.colour), int(e.attribute_flags), int(e.color_code));
    }
  }

 private:
  krel_text_arena arena_;
  krel_chunked_array<entry, 16384> entries_;
  size_t text_bytes_ = 0;
};
