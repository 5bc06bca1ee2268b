// The lag meter's window: a strip with the last minute of keepalive round trips as a line graph
// and their lowest, mean and highest as text, drawn from a lag_meter_model.
#pragma once

#include <wx/window.h>

#include <cstdint>
#include <functional>

#include "client/widgets/lag_meter/lag_meter_model.h"

class wxPaintEvent;

class lag_meter_window : public wxWindow {
 public:
  static constexpr int strip_height = 48;

  // clock gives the program time the graph's right edge stands for.
  lag_meter_window(wxWindow* parent, const lag_meter_model& model, std::function<int64_t()> clock);

 private:
  void OnPaint(wxPaintEvent& event);

  const lag_meter_model& model_;
  std::function<int64_t()> clock_;
};
