// The integer settings a part brings along: each part registers its own keys (file element,
// default, range, sanity rule, what a change asks of the windows, place in the file) with the
// configuration instead of adding them to the fixed key table. The loader and the saver consult
// the registry, so such a key is read and written like any other element of the character file;
// the file format does not change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/config/character_config_keys.h"

// The client status report is this many digits; the configuration's own settings hold these
// places, and registered keys may take any other.
inline constexpr int status_report_digits = 19;
namespace report_place {
inline constexpr int sound = 0, command_separator = 1, layout = 12, colour_flash = 17, text_colours = 18;
inline constexpr int configuration_places[] = {sound, command_separator, layout, colour_flash, text_colours};
}  // namespace report_place

struct extra_config_key {
  std::string element;
  int default_value = 0;
  int low = 0;
  int high = 1;
  // How a value from a hand-edited file is brought into [low, high]; replace_outside uses the
  // replacement, which is the default unless given.
  config_sanity sanity = config_sanity::replace_outside;
  std::optional<int> replacement = std::nullopt;
  // What storing a value asks of the windows (config_effect bits).
  unsigned effects = effect_none;
  // The key's place among the elements of a character file: keys that once were in the fixed
  // table keep the place they had there, so files of older versions stay byte for byte the same.
  // Unplaced keys follow all placed ones, in the order they were registered.
  std::optional<int> file_position = std::nullopt;
  // The key's place among the digits of the client status report ("tvkstatus"), when the server
  // is told of it: 1 or 0 for a switch (high 1); for a choice its value when that is one of 1 ..
  // high, else 0.
  std::optional<int> status_report_place = std::nullopt;

  int sane(int value) const {
    return sanitized_config_value(sanity, value, low, high, replacement.value_or(default_value));
  }
  bool operator==(const extra_config_key&) const = default;
};

class config_key_registry {
 public:
  // False, and nothing registered, for an element the fixed table or an earlier registration
  // already uses, for an empty element name, for a default outside the range, or for a file
  // position or status report place another key holds. The same key registered again (a part made a second time) is
  // accepted and kept once.
  bool add(extra_config_key key);
  const extra_config_key* find(std::string_view element) const;
  const std::vector<extra_config_key>& keys() const { return keys_; }

 private:
  bool position_taken(int position) const;
  bool report_place_taken(int place) const;

  std::vector<extra_config_key> keys_;
};
