// The experience figures of the vitals display: eight values in thousandths, kept largest first.
#pragma once

class experience_figures {
 public:
  static constexpr int slot_count = 8;

  // Stores up to eight blank-separated integers in order (a missing value and every one after it
  // is 0), then sorts the slots largest first. Returns true when any slot differs from its value
  // before the update, compared before sorting: the same figures in another order are a change.
  bool update(const char* text);
  void clear();
  // A copy of figures kept elsewhere: slot_count values, already in order.
  void assign(const int* values);
  int slot(int index) const { return (index >= 0 && index < slot_count) ? slots_[index] : 0; }

 private:
  int slots_[slot_count] = {};
};
