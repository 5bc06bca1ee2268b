// The main window's placement: the layout pass over every part, the arrangement for a layout,
// resizing and where the keyboard goes.
#include <wx/window.h>

#include "client/config/tconfig.h"
#include "client/layout/layout_inputs_text.h"
#include "client/layout/main_window_layout.h"
#include "client/shell/command_line_part.h"
#include "client/shell/main_window.h"
#include "core/log.h"

// The window's own settings; every part reads its own in describe_for_layout.
layout_settings krel_mw::current_layout_settings() {
  const TConfig& c = config();
  layout_settings s;
  const int layout = c.get(character_config_key::current_layout);
  s.layout = layout == 0 ? window_layout::embedded : layout == 1 ? window_layout::left_top : window_layout::left_bottom;
  s.input_height = c.get(character_config_key::input_height);
  return s;
}

void krel_mw::arrange_for_layout() {
  layout_settings settings = current_layout_settings();
  for (auto& part : parts_.list) part->arrange_for_layout(settings);
  redraw_background();
  layout_pending_ = true;
}

void krel_mw::layout_now() {
  wxSize size = GetClientSize();
  int width = size.GetWidth() > 0 && size.GetHeight() > 0 ? size.GetWidth() : client_width_;
  int height = size.GetWidth() > 0 && size.GetHeight() > 0 ? size.GetHeight() : client_height_;
  redraw_background();
  if (width > 0 && height > 0) {
    layout_parts present;
    for (auto& part : parts_.list) part->describe_for_layout(present);
    layout_settings settings = current_layout_settings();
    // The inputs go to the log whole, so a reader can run the same pass again.
    if (debug_level > 2) {
      log_printf("krel_mw::layout_now() - inputs: %s\n", describe_layout_inputs(width, height, settings, present).c_str());
    }
    layout_result result = lay_out_widgets(width, height, settings, present);
    for (auto& part : parts_.list) part->apply_layout(result);
  }
  Refresh();
  layout_pending_ = false;
  dispatch_.request_status_report();
}

void krel_mw::OnResize(wxSizeEvent& event) {
  event.Skip();
  if (!constructor_finished_) {
    if (debug_level > 1)
      log_printf("krel_mw::OnResize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
    return;
  }
  wxSize size = GetClientSize();
  if (size.GetWidth() == client_width_ && size.GetHeight() == client_height_) {
    if (debug_level > 1) log_printf("krel_mw::OnResize() - ignoring double resize.\n");
    return;
  }
  if (size.GetWidth() > 0 && size.GetHeight() > 0) {
    client_width_ = size.GetWidth();
    client_height_ = size.GetHeight();
  }
  layout_now();
}

void krel_mw::OnFocus(wxFocusEvent& event) {
  if (debug_level > 1) log_printf("main window got focus\n");
  focus_command_line();
  event.Skip();
}

void krel_mw::focus_command_line() { parts_.command_line->focus(); }

// The keyboard goes back to the command line after a click on one of the client's buttons, unless
// the button lives in a frame of its own (then its parent keeps it) or a window on the way
// refuses to pass the focus on.
void krel_mw::transfer_focus_main(wxWindow* clicked) {
  if (!clicked) {
    if (debug_level > 1) log_printf("Error in transfer_focus_main() - null w?\n");
    return;
  }
  if (debug_level > 1) log_printf("transfer_focus_main()\n");
  for (wxWindow* w = clicked; w; w = w->GetParent()) {
    if (w == this) {
      focus_command_line();
      focus_to_input_pending_ = true;
      return;
    }
    // A window that moves the keyboard among its own children (a dialog-like panel) keeps it.
    if (w->HasFlag(wxTAB_TRAVERSAL)) return;
  }
  if (wxWindow* parent = clicked->GetParent()) parent->SetFocus();
}
