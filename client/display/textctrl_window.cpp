/*
 * A toolkit window that shows a krel_textctrl_model: it owns a vertical scroll bar on its right
 * edge, converts mouse events into krel_mouse_input for selection_, and passes scroll bar events
 * to the model. It also serves as the model's listener, turning scroll_bar_changed into toolkit
 * scroll bar settings and flash requests into a 60 ms timer. krel_ansi_display feeds the model
 * through an interpreter with the current palette. tavik_ansi_window sends link clicks, middle
 * clicks and scroll lock changes to its listener_ and can flash the border. krel_main_ansi_display
 * keeps the scroll bar matching a setting and reports resizes.
 */
#include "client/display/textctrl_window.h"

#include <wx/settings.h>

#include <algorithm>

#include "client/display/clipboard.h"
#include "client/display/link_detection.h"
#include "core/log.h"

krel_textctrl::krel_textctrl(wxWindow* parent, wxWindowID id) : krel_embedded_window(parent, id), flash_timer_(this) {
  scroll_bar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL, wxDefaultValidator,
                                "scrollBar");
  // The scroll bar exists before the model gets its listener, and the listener is set before the
  // font so the model can report its first layout.
  model_.set_listener(this);
  model_.set_font(&look().text_font());
  // Every kind of mouse event goes to one handler.
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                           wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                           wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
    Bind(type, &krel_textctrl::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &krel_textctrl::OnMouseCaptureLost, this);
  scroll_bar_->Bind(wxEVT_SCROLL_THUMBTRACK, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_LINEUP, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_LINEDOWN, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_PAGEUP, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_PAGEDOWN, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_TOP, &krel_textctrl::OnScroll, this);
  scroll_bar_->Bind(wxEVT_SCROLL_BOTTOM, &krel_textctrl::OnScroll, this);
  // The timer is bound by id, so the border timer of a derived class reaches only its own handler.
  Bind(wxEVT_TIMER, &krel_textctrl::OnFlashTimer, this, flash_timer_.GetId());
  place_scroll_bar();
}

// The model is detached last so it no longer calls back into a window being destroyed.
krel_textctrl::~krel_textctrl() {
  flash_timer_.Stop();
  if (HasCapture()) ReleaseMouse();
  model_.set_listener(nullptr);
}

void krel_textctrl::OnMouse(wxMouseEvent& event) {
  using kind = krel_mouse_input::kind;
  krel_mouse_input in;
  const wxEventType type = event.GetEventType();
  // The toolkit reports the second press of a double click only as the double click.
  if (type == wxEVT_LEFT_DOWN) in.what = kind::left_down;
  else if (type == wxEVT_LEFT_UP) in.what = kind::left_up;
  else if (type == wxEVT_LEFT_DCLICK) in.what = kind::left_double_click;
  else if (type == wxEVT_MIDDLE_DOWN) in.what = kind::middle_down;
  else if (type == wxEVT_MIDDLE_UP) in.what = kind::middle_up;
  else if (type == wxEVT_MIDDLE_DCLICK) in.what = kind::middle_double_click;
  else if (type == wxEVT_RIGHT_DOWN) in.what = kind::right_down;
  else if (type == wxEVT_RIGHT_UP) in.what = kind::right_up;
  else if (type == wxEVT_RIGHT_DCLICK) in.what = kind::right_double_click;
  else if (type == wxEVT_MOTION) in.what = kind::motion;
  else if (type == wxEVT_MOUSEWHEEL) in.what = kind::wheel;
  in.x = event.GetX();
  in.y = event.GetY();
  // A release reports its own button as no longer held.
  in.left_held = event.LeftIsDown() && type != wxEVT_LEFT_UP;
  in.middle_held = event.MiddleIsDown() && type != wxEVT_MIDDLE_UP;
  in.right_held = event.RightIsDown() && type != wxEVT_RIGHT_UP;
  // Only vertical wheel turns set a rotation; horizontal scrolling leaves the default.
  if (type == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
    in.wheel_rotation = event.GetWheelRotation();
  // links_clickable() is read on every event, so a change takes effect with the next mouse event.
  selection_.url_hotlinking = links_clickable();
  selection_.mouse_event(in);
  // The toolkit's own handling still sees the event.
  event.Skip();
}

void krel_textctrl::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { selection_.mouse_capture_lost(); }

void krel_textctrl::copy_to_clipboard(const std::string& text) { set_clipboard_data(text.c_str()); }

// HasCapture keeps capture and release calls from stacking when asked twice.
void krel_textctrl::capture_mouse() {
  if (!HasCapture()) CaptureMouse();
}

void krel_textctrl::release_mouse() {
  if (HasCapture()) ReleaseMouse();
}

void krel_textctrl::handle_url_click(const char*) {
  if (debug_level > 1) log_printf("krel_textctrl::handle_url_click() - no handler.\n");
}

void krel_textctrl::handle_middle_mouse_click() {
  if (debug_level > 1) log_printf("krel_textctrl::handle_middle_mouse_click() - no handler.\n");
}

void krel_textctrl::notify_scroll_lock_change() {
  if (debug_level > 1)
    log_printf("krel_textctrl::notify_scroll_lock_change() - state %d, no handler.\n", int(model_.is_following()));
}

void krel_textctrl::clear_text() {
  model_.clear_text();
  Refresh(false);
}

// The width comes from the system metric, 16 if that gives none. The bar fills the right edge at
// full height, at least 1 pixel tall.
void krel_textctrl::place_scroll_bar() {
  wxSize size = GetClientSize();
  int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  if (width <= 0) width = 16;
  model_.set_scroll_bar_width(width);
  scroll_bar_->Show(model_.scroll_bar_shown());
  if (model_.scroll_bar_shown()) scroll_bar_->SetSize(size.GetWidth() - width, 0, width, std::max(size.GetHeight(), 1));
}

// The first call gives the model the current bar width before it re-lays out; the second applies
// the new shown state to the toolkit bar.
void krel_textctrl::show_scroll_bar(bool shown) {
  place_scroll_bar();
  model_.show_scroll_bar(shown);
  place_scroll_bar();
}

// The scroll bar is placed first, so the model has the bar width when it takes the new client
// size.
void krel_textctrl::resized(int) {
  place_scroll_bar();
  wxSize size = GetClientSize();
  model_.set_client_size(size.GetWidth(), size.GetHeight());
}

void krel_textctrl::render(krel_bitmap& bitmap) { model_.render(bitmap); }

void krel_textctrl::text_font_changed() {
  model_.set_font(&look().text_font());
  Refresh(false);
}

// For example, position 40, range 100 and thumb 20 let the thumb move over positions 0..80. range
// is raised to at least thumb so the toolkit always gets a valid range.
void krel_textctrl::scroll_bar_changed(int position, int range, int thumb) {
  if (!scroll_bar_) return;
  // The toolkit's range counts positions up to range - thumb.
  scroll_bar_->SetScrollbar(std::max(position, 0), thumb, std::max(range, thumb), thumb, true);
}

void krel_textctrl::scroll_lock_changed(int) { notify_scroll_lock_change(); }

void krel_textctrl::flash_timer_wanted() {
  // A running timer is left alone, so repeated flash requests don't reset its period.
  if (!flash_timer_.IsRunning()) flash_timer_.Start(60);
}

void krel_textctrl::OnFlashTimer(wxTimerEvent&) {
  // The timer stops as soon as the model reports no flash left.
  if (!model_.flash_step()) flash_timer_.Stop();
}

void krel_textctrl::OnScroll(wxScrollEvent& event) { model_.scroll_bar_moved(event.GetPosition()); }

// interpreter_ is built on the base class's model_, which is already constructed at this point.
krel_ansi_display::krel_ansi_display(wxWindow* parent, wxWindowID id)
    : krel_textctrl(parent, id), interpreter_(model_) {
  palette_changed();
}

void krel_ansi_display::palette_changed() { interpreter_.set_palette(palette_for_mode(look().palette_mode())); }

// After resuming, the view follows new text again so the newest output shows.
void krel_ansi_display::resume_updates() {
  interpreter_.resume_updates();
  follow_view();
  Refresh(false);
}

void krel_ansi_display::clear_all() {
  interpreter_.clear_all();
  Refresh(false);
}

tavik_ansi_window::tavik_ansi_window(wxWindow* parent, wxWindowID id) : krel_ansi_display(parent, id), border_timer_(this) {
  Bind(wxEVT_TIMER, &tavik_ansi_window::OnBorderTimer, this, border_timer_.GetId());
}

void tavik_ansi_window::handle_url_click(const char* url) {
  // Only web pages reach the browser; any other recognised link stays selected and copied.
  if (!link_may_be_opened(url)) {
    if (debug_level > 1)
      log_printf("tavik_ansi_window::handle_url_click() - not a web link, not opened: '%s'.\n", url ? url : "(null)");
    return;
  }
  // Without a listener the click does nothing.
  if (listener_) listener_->open_url(url);
}

void tavik_ansi_window::handle_middle_mouse_click() {
  if (listener_) listener_->paste_into_command_line();
}

void tavik_ansi_window::notify_scroll_lock_change() {
  if (listener_) listener_->scroll_lock_changed();
}

// Each call restarts the count, so a new flash runs its full length.
void tavik_ansi_window::flash_border() {
  border_ticks_ = 0;
  border_timer_.Start(200);
}

void tavik_ansi_window::OnBorderTimer(wxTimerEvent&) {
  // Ticks 0..18 blink, then the tick numbered 19, 4 seconds after start (20 ticks of 200 ms),
  // restores the default frame.
  int t = border_ticks_++;
  if (t >= 19) {
    border_timer_.Stop();
    model_.set_border_style(krel_frame_style{});
    return;
  }
  krel_frame_style style;
  style.inner_width = 2;
  style.outer_width = 0;
  // Even ticks draw black, odd ticks white, in a 2-pixel inner band with no outer band. The held
  // colour is set too, so a held view blinks the same way.
  style.inner = style.inner_held = (t % 2 == 0) ? krel_rgb(0, 0, 0) : krel_rgb(255, 255, 255);
  model_.set_border_style(style);
}

krel_main_ansi_display::krel_main_ansi_display(wxWindow* parent, wxWindowID id) : tavik_ansi_window(parent, id) {}

void krel_main_ansi_display::write_ansi_text(const char* bytes, int length) {
  if (debug_level > 2) log_printf("krel_mw - main output '%.*s'\n", length, bytes);
  // The bytes are logged only at debug level 3 and up before the base class handles them.
  krel_ansi_display::write_ansi_text(bytes, length);
}

void krel_main_ansi_display::request_find() {
  // find_requested is optional; without it the request is only logged.
  if (find_requested) {
    find_requested();
  } else if (debug_level > 2) {
    log_printf("krel_main_ansi_display::request_find() - no find bar.\n");
  }
}

void krel_main_ansi_display::set_scroll_bar_enabled(bool enabled) {
  scroll_bar_enabled_ = enabled;
  // The setting is stored, and the bar is only toggled when its state differs.
  if (model_.scroll_bar_shown() != enabled) show_scroll_bar(enabled);
}

void krel_main_ansi_display::resized(int recreated) {
  // The scroll bar setting is re-applied before the base resize, because the bar's width changes
  // the size the model lays out for.
  if (model_.scroll_bar_shown() != scroll_bar_enabled_) show_scroll_bar(scroll_bar_enabled_);
  tavik_ansi_window::resized(recreated);
  if (size_changed) size_changed();
}
