// The integer settings a part brings along: each part registers its own keys (file element,
// default, range) with the configuration instead of adding them to the fixed key table. The
// loader and the saver consult the registry, so such a key is read and written like any other
// element of the character file; the file format does not change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct extra_config_key {
  std::string element;
  int default_value = 0;
  // A value outside [low, high] (from a hand-edited file) becomes the default.
  int low = 0;
  int high = 1;

  int sane(int value) const { return value < low || value > high ? default_value : value; }
  bool operator==(const extra_config_key&) const = default;
};

class config_key_registry {
 public:
  // False, and nothing registered, for an element the fixed table or an earlier registration
  // already uses, for an empty element name, or for a default outside the range. The same key
  // registered again (a part made a second time) is accepted and kept once.
  bool add(extra_config_key key);
  const extra_config_key* find(std::string_view element) const;
  const std::vector<extra_config_key>& keys() const { return keys_; }

 private:
  std::vector<extra_config_key> keys_;
};
