// krel_channel_window: the tabbed window of chat channels across the top of the main window. A
// layout object (the tab buttons and displays are children of the main window) that mirrors
// channel_window_model; its part feeds it the channel messages and offers the current tab to
// the command line's keys.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "client/display/textctrl_window.h"
#include "client/widget_base/embedded_window.h"
#include "client/widget_base/image_buttons.h"
#include "client/widgets/channel_window/channel_model.h"
#include "client/widgets/main_window_part.h"

class krel_channel_window;

// A button with an arrow: alone at the end of the tab row it switches pages; inside a tab it moves
// that tab to the other page.
class krel_channel_paging_button : public krel_button {
 public:
  krel_channel_paging_button(wxWindow* parent, std::function<void()> pressed);
  void rebuild_pictures() override;

 private:
  std::function<void()> pressed_;
};

class krel_channel_button : public krel_button {
 public:
  krel_channel_button(wxWindow* parent, std::function<void()> pressed, std::function<void()> page_pressed);
  krel_channel_paging_button* page_button() { return page_button_; }

 private:
  std::function<void()> pressed_;
  krel_channel_paging_button* page_button_ = nullptr;
};

// A channel's scrollback; it knows its tab, so the selected tab opens into its frame.
class krel_channel_display : public tavik_ansi_window {
 public:
  using tavik_ansi_window::tavik_ansi_window;
  void set_tab(wxWindow* tab) { tab_ = tab; }
  void render(krel_bitmap& bitmap) override;

 private:
  wxWindow* tab_ = nullptr;
};

class krel_channel_window : public krel_transparent_window, public channel_tab_keys {
 public:
  krel_channel_window(wxWindow* parent, main_window_services& window);

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // channel_tab_keys
  bool follows_new_text() override;
  void release_hold() override;
  void clear_selection() override;

  // Once per batch of server text: the displays written to repaint.
  void refresh_written_displays();
  // "\n" and the message in tilde colour codes on the channel's tab.
  void write_channel_message(const char* channel, const char* text);

  // "\n" or a message in tilde colours for a channel (Algorithm of the tabs: "(all)" gets it too).
  void display_tilde_text(const char* channel, const char* text, int length);
  void clear_channels();
  // The display the command line's keys act on: the current tab's, or the placeholder's.
  tavik_ansi_window* current_display();

  const channel_window_model& model() const { return model_; }
  krel_channel_button* tab(const std::string& name);
  tavik_ansi_window* display(const std::string& name);
  krel_channel_button* placeholder_button() { return placeholder_button_; }
  krel_channel_paging_button* paging_button() { return paging_button_; }

  // Tab clicks (also called by tests).
  void tab_pressed(const std::string& name);
  void page_move_pressed(const std::string& name);
  void paging_pressed();

 private:
  struct channel_views {
    krel_channel_button* button = nullptr;
    tavik_ansi_window* display = nullptr;
  };
  void create_views(const std::string& name);
  tavik_ansi_window* make_display(const char* window_name, const char* tooltip);
  void apply_visibility();

  main_window_services& window_;
  channel_window_model model_;
  std::map<std::string, channel_views> views_;
  krel_channel_button* placeholder_button_ = nullptr;
  tavik_ansi_window* placeholder_display_ = nullptr;
  krel_channel_paging_button* paging_button_ = nullptr;
};
