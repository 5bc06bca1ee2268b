// krel_fkey_manager: the row of eight function-key buttons under the command line, labelled by
// the server's "bfN" tags. A layout object: the buttons are children of the main window; the
// dispatch reaches it through events.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/events/event_hub.h"
#include "client/widget_base/embedded_window.h"
#include "client/widget_base/image_buttons.h"
#include "client/widgets/fkey_buttons/fkey_buttons_model.h"
#include "client/widgets/main_window_part.h"

// The caption font: the button font at three quarters of its size, kept in step with it. The row
// makes one and its buttons share it.
class fkey_caption_font {
 public:
  // Rendered again when button_font's size has changed since the last call.
  const krel_prerendered_font& current(const krel_prerendered_font& button_font);

 private:
  krel_prerendered_font font_;
  int rendered_for_ = -1;
};

class krel_fkey_button : public tavik_button {
 public:
  krel_fkey_button(wxWindow* parent, main_window_services& window, int number,
                   std::shared_ptr<fkey_caption_font> caption_font);
  void set_defined(bool defined);
  void set_fkey_label(const std::string& label);
  bool defined() const { return defined_; }
  const std::string& fkey_label() const { return fkey_label_; }
  const fkey_label_lines& lines() const { return lines_; }
  std::string command() const;

  void rebuild_pictures() override;
  void clicked() override;

 private:
  main_window_services& window_;
  // Shared: a button the frame still holds may redraw after its row has gone.
  std::shared_ptr<fkey_caption_font> caption_font_;
  int number_;
  bool defined_ = false;
  std::string fkey_label_;
  fkey_label_lines lines_;
};

class krel_fkey_manager : public krel_transparent_window {
 public:
  krel_fkey_manager(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // Button definitions and enabling, as events.
  void attach_events(event_hub& events, std::vector<event_hub::subscription>& into);
  // name is "bf" followed by the button number; text is the label.
  void setup_button(const char* name, const char* text);
  void set_buttons_enabled(int on) { set_all_defined(on != 0); }

  void set_all_defined(bool defined);
  krel_fkey_button* button(int index) { return buttons_[static_cast<size_t>(index)]; }

 private:
  // Where the server's "fkey_buttons" word sets the row's switch.
  TConfig& config_;
  std::array<krel_fkey_button*, fkey_button_count> buttons_{};
};
