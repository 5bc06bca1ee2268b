// krel_mw: the one main window. It owns the two timers that drive everything not caused
// directly by a user event: the 20 ms main timer and the 5-minute save timer.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class krel_mw : public wxFrame {
 public:
  enum { main_timer_id = 113, save_timer_id = 114 };
  static constexpr int main_timer_ms = 20;
  static constexpr int save_timer_ms = 300000;
  static constexpr int shutdown_ticks = 20;

  krel_mw(const wxString& title, const wxPoint& position, const wxSize& size);
  ~krel_mw() override;

  void system_shutdown_handler();
  void verify_program_exit();
  void open_url(const char* url);

  int play_state = 0;  // 0 disconnected, 1 creating a character, 2 playing, 3 logging off
  int shutdown_countdown = 0;
  bool layout_pending = false;
  bool status_report_pending = false;

 private:
  void delayed_initialization();
  void OnTimer(wxTimerEvent& event);
  void OnSaveTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void store_layout_and_save();
  void run_shutdown_countdown();

  wxTimer main_timer_;
  wxTimer save_timer_;
  int client_width_ = -1;
  int client_height_ = -1;
};

extern krel_mw* main_window;
extern bool constructor_finished;
extern bool focus_to_input_pending;
