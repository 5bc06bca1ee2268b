// The popup windows of the server: krel_popup_window (a floating tool window holding one
// tavik_ansi_window), krel_popup_button (toggles its window, tells the server) and
// krel_popup_manager (all definitions, the button row, geometry kept in the character
// configuration). Its part feeds the manager the dispatch's events and offers its displays to the
// dispatch; diverted and appended text goes straight to a window's display, an output_display.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/display/output_display.h"
#include "client/widget_base/embedded_window.h"
#include "client/widget_base/image_buttons.h"
#include "client/widgets/main_window_part.h"
#include "client/widgets/popups/popup_model.h"

class tavik_ansi_window;
class tavik_window_listener;
class krel_popup_button;
class krel_popup_manager;

class krel_popup_window : public wxFrame {
 public:
  krel_popup_window(wxWindow* parent, const checked_popup_definition& definition, tavik_window_listener* listener);
  ~krel_popup_window() override;

  tavik_ansi_window* display() { return display_; }
  const std::string& open_command() const { return command_; }
  void set_controller(krel_popup_button* controller) { controller_ = controller; }
  krel_popup_button* controller() const { return controller_; }

 private:
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnIconize(wxIconizeEvent& event);

  tavik_ansi_window* display_ = nullptr;
  std::string command_;
  krel_popup_button* controller_ = nullptr;
};

class krel_popup_button : public tavik_button {
 public:
  krel_popup_button(wxWindow* parent, krel_popup_manager& manager, const std::string& name, krel_popup_window* window);
  ~krel_popup_button() override;
  void clicked() override { toggle_state(); }
  // Opens a closed window and closes an open one, telling the server.
  void toggle_state();
  // The window's close box: the window stays, hidden, and the server hears it closed.
  void closed_by_box();
  void unlink_window(krel_popup_window* window);
  krel_popup_window* window() const { return window_; }
  const std::string& name() const { return name_; }

 private:
  krel_popup_manager& manager_;
  std::string name_;
  krel_popup_window* window_;
};

struct popup_menu_entry {
  std::string name;
  bool open = false;
};

class krel_popup_manager : public krel_transparent_window, public named_displays {
 public:
  krel_popup_manager(wxWindow* parent, main_window_services& window);
  ~krel_popup_manager() override;

  // krel_transparent_window
  void show(bool shown) override;
  void layout() override;

  // named_displays
  output_display* find_window_display(const char* name) override;

  void flash_buttons();
  void create_window(const popup_definition& definition);
  // Every popup and its display goes (disconnect, exit).
  void destroy_all();

  // Control 1-0 and the "&Popups" menu: the n-th popup (1-based), button list first.
  void toggle_window(int n);
  // Save timer and exit: every window's position and client size into the configuration.
  void save_geometry();
  // "&Reset Window Positions".
  void reset_positions();

  // The "&Popups" menu: one entry per popup in the order they were defined, checked while open.
  // menu_changed runs whenever the list or a check mark changes.
  std::vector<popup_menu_entry> menu_entries() const;
  void toggle_menu_entry(int index);
  std::function<void()> menu_changed;

  main_window_services& services() { return window_; }
  krel_popup_button* find_button(const std::string& name);
  void notify_menu();

 private:
  struct popup_record {
    checked_popup_definition definition;
    krel_popup_button* button = nullptr;
    krel_popup_window* window = nullptr;
  };
  void store_geometry(const popup_record& record, bool zero);
  popup_size text_client_size(const popup_record& record) const;

  main_window_services& window_;
  std::vector<std::unique_ptr<popup_record>> records_;  // in the order of definition
  bool limit_reported_ = false;
  popup_order order_;
};
