/*
 * Keeps the last minute's round trips in a fixed ring, where head_ is the oldest sample and count_
 * the number held. add and expire move head_ forward. statistics, scale_top and graph_points read
 * the samples oldest first through at.
 */
#include "client/widgets/lag_meter/lag_meter_model.h"

#include <algorithm>

void lag_meter_model::add(int64_t now_ms, int milliseconds) {
  expire(now_ms);
  // A full ring drops its oldest sample: with 128 held and head_ 5, head_ becomes 6 and the new
  // sample lands at (6 + 127) % 128 = 5.
  if (count_ == capacity) {
    head_ = (head_ + 1) % capacity;
    --count_;
  }
  // Negative round trips are stored as 0.
  ring_[(head_ + count_) % capacity] = lag_sample{now_ms, std::max(0, milliseconds)};
  ++count_;
}

bool lag_meter_model::expire(int64_t now_ms) {
  const size_t before = count_;
  // Expiry stops at the first sample at the head younger than span_ms; samples behind it are not
  // checked.
  while (count_ > 0 && now_ms - ring_[head_].at_ms >= span_ms) {
    head_ = (head_ + 1) % capacity;
    --count_;
  }
  return count_ != before;
}

lag_statistics lag_meter_model::statistics() const {
  lag_statistics s;
  if (count_ == 0) return s;
  int64_t sum = 0;
  s.lowest = s.highest = at(0).milliseconds;
  for (size_t i = 0; i < count_; ++i) {
    const int value = at(i).milliseconds;
    s.lowest = std::min(s.lowest, value);
    s.highest = std::max(s.highest, value);
    sum += value;
  }
  s.count = static_cast<int>(count_);
  // Rounded to nearest: a sum of 250 over 4 samples gives (250 + 2) / 4 = 63.
  s.mean = static_cast<int>((sum + static_cast<int64_t>(count_) / 2) / static_cast<int64_t>(count_));
  return s;
}

int lag_meter_model::scale_top() const {
  constexpr int step = 50;
  const int highest = statistics().highest;
  // A highest of 120 gives 150, a highest of 150 stays 150, and an empty model gives 50.
  return std::max(step, (highest + step - 1) / step * step);
}

std::vector<lag_point> lag_meter_model::graph_points(int64_t now_ms, int width, int height) const {
  std::vector<lag_point> points;
  if (width < 1 || height < 1) return points;
  const int64_t top = scale_top();
  points.reserve(count_);
  for (size_t i = 0; i < count_; ++i) {
    const lag_sample s = at(i);
    const int64_t age = std::clamp<int64_t>(now_ms - s.at_ms, 0, span_ms);
    // Age 0 lands on column width-1 and a full minute on column 0; with width 101, age 30000 gives
    // 100 - 50 = 50.
    const int x = static_cast<int>((width - 1) - age * (width - 1) / span_ms);
    // Values above top are drawn on the top row.
    const int y = static_cast<int>((height - 1) - std::min<int64_t>(s.milliseconds, top) * (height - 1) / top);
    points.push_back({x, y});
  }
  return points;
}
