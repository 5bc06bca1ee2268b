/*
 * Builds the framed container that holds the command line editor. The constructor creates the
 * editor, resized keeps it inset inside the frame, and render draws the border. flash_frame starts
 * a timer whose callback sets flash_tick_ from the firing count, so the whole border alternates
 * white and black until the last firing restores the normal frame.
 */
#include "client/input/input_window.h"

#include "core/timers.h"

namespace {

constexpr krel_rgb white(255, 255, 255);
constexpr krel_rgb black(0, 0, 0);
constexpr krel_rgb grey(128, 128, 128);

wxFont command_line_font(const widget_look& look) {
  return wxFont(wxFontInfo(look.text_font().point_size).Family(wxFONTFAMILY_TELETYPE));
}

}  // namespace

krel_input_window::krel_input_window(wxWindow* parent, wxWindowID id, editor_targets& targets)
    : krel_embedded_window(parent, id) {
  SetBackgroundColour(*wxBLACK);
  editor_ = new tavik_command_line_editor(this, wxID_ANY, targets);
  // This runs again on text_font_changed, so the editor's fixed-width font follows the look's text
  // point size.
  editor_->set_input_font(command_line_font(look()));
  resized(1);
}

krel_input_window::~krel_input_window() {
  if (flash_) timer_free(flash_);
}

void krel_input_window::resized(int) {
  wxSize size = GetClientSize();
  // Insets the editor by 2 pixels on the left and right and 1 on the top and bottom, so the frame
  // lines stay visible; max(1, ...) keeps a tiny window from giving the editor a zero or negative
  // size.
  editor_->SetSize(2, 1, std::max(1, size.GetWidth() - 4), std::max(1, size.GetHeight() - 2));
  Refresh(false);
}

void krel_input_window::render(krel_bitmap& bitmap) {
  int w = bitmap.width();
  int h = bitmap.height();
  bitmap.DrawFilledRectangle(0, 0, w - 1, h - 1, black);
  if (flash_tick_ >= 0) {
    // Even ticks draw a white border and odd ticks a black one, so the frame blinks: tick 4 is
    // white and tick 5 is black.
    krel_rgb c = flash_tick_ % 2 == 0 ? white : black;
    bitmap.DrawLine(0, 0, w - 1, 0, c);
    bitmap.DrawLine(0, h - 1, w - 1, h - 1, c);
    bitmap.DrawLine(0, 0, 0, h - 1, c);
    bitmap.DrawLine(w - 1, 0, w - 1, h - 1, c);
    return;
  }
  // The normal frame is a white outline with a doubled right edge at w-2 and a grey inner line at
  // x=1.
  bitmap.DrawLine(0, 0, w - 1, 0, white);
  bitmap.DrawLine(0, h - 1, w - 1, h - 1, white);
  bitmap.DrawLine(w - 1, 0, w - 1, h - 1, white);
  bitmap.DrawLine(w - 2, 0, w - 2, h - 1, white);
  bitmap.DrawLine(0, 0, 0, h - 1, white);
  bitmap.DrawLine(1, 1, 1, h - 2, grey);
}

void krel_input_window::text_font_changed() { editor_->set_input_font(command_line_font(look())); }

void krel_input_window::flash_frame() {
  // Freeing a running timer first means only one timer drives flash_tick_, and a second flash
  // starts over.
  if (flash_) timer_free(flash_);
  flash_tick_ = -1;
  flash_ = flash_timer(&krel_input_window::on_flash, this);
}

void krel_input_window::on_flash(void* self, krel_timer* timer) {
  auto* window = static_cast<krel_input_window*>(self);
  // fire_count runs 0 .. 19; the last firing puts the normal frame back.
  window->flash_tick_ = timer->fire_count >= timer->limit - 1 ? -1 : timer->fire_count;
  window->Refresh(false);
}
