// The lag meter's data: the keepalive round trips of the last minute, each with the time it was
// measured, their lowest, mean and highest, and where each lands in a graph of a given size.
// Knows no toolkit; the window draws what graph_points gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct lag_sample {
  int64_t at_ms = 0;  // program clock
  int milliseconds = 0;
};

struct lag_statistics {
  int count = 0;
  int lowest = 0;
  int mean = 0;
  int highest = 0;
};

struct lag_point {
  int x = 0;
  int y = 0;
};

class lag_meter_model {
 public:
  static constexpr int64_t span_ms = 60000;
  // A keepalive goes out every half minute, so a minute holds two or three; the ring bounds
  // what a peer answering far more often could make the meter keep.
  static constexpr size_t capacity = 128;

  // One measurement at now_ms (a negative time counts as 0); drops what is older than a minute.
  void add(int64_t now_ms, int milliseconds);
  // Drops samples measured a minute or more before now_ms; true when any went.
  bool expire(int64_t now_ms);
  void clear() { count_ = 0; }

  size_t size() const { return count_; }
  // Oldest first.
  lag_sample at(size_t index) const { return ring_[(head_ + index) % capacity]; }
  lag_statistics statistics() const;

  // The samples as points of a width x height graph whose right edge is now_ms and left edge a
  // minute earlier; y grows downwards, 0 ms on the bottom row and the scale's top on the top row.
  std::vector<lag_point> graph_points(int64_t now_ms, int width, int height) const;
  // The value of the graph's top row: the highest sample rounded up to a step of 50 ms (at least 50).
  int scale_top() const;

 private:
  std::array<lag_sample, capacity> ring_{};
  size_t head_ = 0;
  size_t count_ = 0;
};
