/*
 * Reads the experience text into the eight slots of experience_figures and keeps them sorted
 * largest first; decimal_value keeps each parsed number within the range of int.
 */
#include "client/dispatch/dispatch_experience.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "core/text_utils.h"

namespace {

// Plain decimal conversion (a word that is no number reads as 0), held to the range of int.
int decimal_value(const char* word) {
  long value = std::strtol(word, nullptr, 10);
  // strtol returns a long; anything above INT_MAX becomes INT_MAX, so "3000000000" is stored as
  // INT_MAX.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool experience_figures::update(const char* text) {
  bool changed = false;
  const char* value = text;
  while (value && *value && is_word_separator(*value)) ++value;
  // Slots past the last word are set to 0, so "7 5" leaves six zero slots.
  for (int i = 0; i < slot_count; ++i) {
    int next = 0;
    if (value && *value) {
      next = decimal_value(value);
      value = next_arg(value);
    }
    // The comparison runs before sorting: slots {5, 3} and text "3 5" count as a change even
    // though the result is the same.
    if (slots_[i] != next) changed = true;
    slots_[i] = next;
  }
  std::sort(slots_, slots_ + slot_count, std::greater<int>());
  return changed;
}

void experience_figures::clear() {
  for (int& value : slots_) value = 0;
}

void experience_figures::assign(const int* values) {
  for (int i = 0; i < slot_count; ++i) slots_[i] = values[i];
}
