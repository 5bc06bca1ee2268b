/*
 * Paints the lag meter strip from the model on each paint event. The left end holds a heading and
 * the lowest, mean and highest round trips as text; the rest holds a framed line graph. The model
 * is read by reference and the time comes from clock_ at each paint, so after a change to the
 * model a Refresh is all that is needed.
 */
#include "client/widgets/lag_meter/lag_meter_window.h"

#include <wx/dcbuffer.h>

#include <string>
#include <utility>

namespace {

// The text takes the strip's left end; the graph the rest, inside a one-pixel frame.
constexpr int text_width = 150;
// Gap from the strip's edges to the text and to the graph's frame.
constexpr int margin = 3;

}  // namespace

lag_meter_window::lag_meter_window(wxWindow* parent, const lag_meter_model& model, std::function<int64_t()> clock)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(200, strip_height), wxFULL_REPAINT_ON_RESIZE),
      model_(model),
      clock_(std::move(clock)) {
  // The paint handler clears the whole background itself, so the system does not erase it first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &lag_meter_window::OnPaint, this);
}

void lag_meter_window::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  dc.SetBackground(wxBrush(wxColour(16, 16, 24)));
  dc.Clear();

  const lag_statistics stats = model_.statistics();
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxColour(200, 200, 200));
  const std::string heading = "Lag, last minute";
  const std::string figures = stats.count == 0 ? std::string("no keepalive yet")
                                               : std::to_string(stats.lowest) + " / " + std::to_string(stats.mean) +
                                                     " / " + std::to_string(stats.highest) + " ms";
  dc.DrawText(wxString::FromUTF8(heading.c_str()), margin, margin);
  // The figures start at the strip's vertical middle; with the 48-pixel strip that is row 24.
  dc.DrawText(wxString::FromUTF8(figures.c_str()), margin, size.GetHeight() / 2);

  const int left = text_width;
  // A 400 x 48 client area leaves a frame of 247 x 42 starting at x 150.
  const int width = size.GetWidth() - left - margin;
  const int height = size.GetHeight() - 2 * margin;
  // Too small for a frame with room inside it: only the text is drawn.
  if (width < 3 || height < 3) return;
  dc.SetPen(wxPen(wxColour(90, 90, 110)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(left, margin, width, height);

  // Inside the frame: the samples joined by a line, each marked by a small square.
  const std::vector<lag_point> points = model_.graph_points(clock_(), width - 2, height - 2);
  dc.SetPen(wxPen(wxColour(80, 220, 120), 2));
  for (size_t i = 1; i < points.size(); ++i) {
    dc.DrawLine(left + 1 + points[i - 1].x, margin + 1 + points[i - 1].y, left + 1 + points[i].x,
                margin + 1 + points[i].y);
  }
  dc.SetBrush(wxBrush(wxColour(80, 220, 120)));
  // A 5 x 5 square centred on each point.
  for (const auto& p : points) dc.DrawRectangle(left + 1 + p.x - 2, margin + 1 + p.y - 2, 5, 5);
}
