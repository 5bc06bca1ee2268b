// Selection, copy and links in the real main output window on a (virtual) display, driven with
// xdotool like a user's mouse; the clipboard is read back with xclip, as another program would.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/display/clipboard.h"
#include "client/display/textctrl_window.h"
#include "core/timers.h"

namespace {

// Runs the wx event loop by hand for about the given number of milliseconds: each pass dispatches
// every pending event, runs idle processing, then sleeps 5 ms so the loop does not spin. Tests
// call it after each xdotool step so the window has handled the mouse events before anything is
// checked.
void pump(int milliseconds = 150) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    // Uses the loop made active in SetUpTestSuite, so pump must not be called before that setup
    // has run.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs a command while this process keeps serving its events (xclip asks us for the clipboard).
int run_pumping(const std::string& command) {
  int status = -1;
  bool done = false;
  // The command runs on a worker thread because xclip asks this process for the clipboard
  // contents, and a main thread blocked in system() could not answer that request.
  std::thread worker([&] {
    status = std::system(command.c_str());
    done = true;
  });
  // Pumps in 10 ms slices for at most 400 slices while the command runs; the join then waits for
  // the command however long it takes.
  for (int i = 0; i < 400 && !done; ++i) pump(10);
  worker.join();
  return status;
}

// True only when xdotool exits with status 0.
bool xdotool(const std::string& arguments) { return run_pumping("xdotool " + arguments) == 0; }

// Sends xclip's output to a fresh temporary file, reads it back and deletes the file. xclip's
// errors are discarded, so an empty or unreadable clipboard comes back as an empty string.
std::string clipboard_seen_by_others() {
  char name[] = "/tmp/selection_clip_XXXXXX";
  // mkstemp creates the file under a unique name; the descriptor is closed at once because the
  // shell redirection reopens the file by that name.
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  run_pumping(std::string("xclip -o -selection clipboard > ") + name + " 2>/dev/null");
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(name);
  return text.str();
}

// One real frame and display are shared by the whole suite; SetUp only resets the display's
// contents, the listener's records and the pointer.
class selection_window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "selection_gui_test";
    static char* argv[] = {name, nullptr};
    // wx is started by hand in this order: app instance, wxEntryStart, OnInit, then an active
    // event loop, which pump depends on.
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    wxEventLoopBase::SetActive(new wxEventLoop());
    // Low on the screen, so the pointer can go well above the window.
    frame = new wxFrame(nullptr, wxID_ANY, "selection", wxPoint(40, 300), wxSize(640, 400));
    display = new krel_main_ansi_display(frame);
    // The main timer's part: animation timers advance 20 units every 20 ms.
    ticker = new wxTimer();
    ticker->Bind(wxEVT_TIMER, [](wxTimerEvent&) { timers_run(20); });
    ticker->Start(20);
    // A static local, so the listener outlives every test and the display's pointer to it stays
    // valid; it records opened links and paste requests in the fixture's statics.
    static struct : tavik_window_listener {
      void open_url(const char* url) override { opened.push_back(url); }
      void paste_into_command_line() override { ++pastes; }
    } listener;
    display->set_listener(&listener);
    frame->Show();
    // Gives the frame time to be shown and laid out before the first test places the pointer.
    pump(500);
  }
  // The ticker stops before the frame goes; Destroy is deferred, so the pump lets the frame
  // actually be destroyed before wx is cleaned up.
  static void TearDownTestSuite() {
    ticker->Stop();
    delete ticker;
    frame->Destroy();
    pump(100);
    wxEntryCleanup();
  }
  void SetUp() override {
    display->clear_all();
    display->follow_view();
    opened.clear();
    pastes = 0;
    // Parks the pointer at screen point 5,5, outside the frame placed at 40,300, so no hover or
    // drag carries over between tests.
    xdotool("mousemove --sync 5 5");
  }

  // Screen point the scrollback maps to character `offset` of display line `line`.
  static wxPoint screen_point(int line, int offset) {
    krel_textctrl_model& m = display->model();
    const std::string text = m.line_text(line);
    // Starts at x 1 and adds each earlier character's width. The bottom row begins at
    // client_height - h, each line above view_line is one row higher, and h / 2 aims at the row's
    // middle: with h 16 and client height 384, line view_line - 2 gives y = 384 - 16 - 32 + 8 =
    // 344.
    int x = 1;
    for (int i = 0; i < offset && i < int(text.size()); ++i) x += m.char_width((unsigned char)text[i]);
    const int h = m.line_height();
    const int y = m.client_height() - h + (line - m.view_line()) * h + h / 2;
    return display->ClientToScreen(wxPoint(x, y));
  }
  static std::string at(const wxPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  // First rendered line whose text contains the given substring, or -1 when none does.
  static int line_containing(const std::string& what) {
    krel_textctrl_model& m = display->model();
    for (size_t i = 0; i < m.render_line_count(); ++i)
      if (m.line_text(int(i)).find(what) != std::string::npos) return int(i);
    return -1;
  }

  static wxFrame* frame;
  static krel_main_ansi_display* display;
  static wxTimer* ticker;
  static std::vector<std::string> opened;
  static int pastes;
};

wxFrame* selection_window::frame = nullptr;
krel_main_ansi_display* selection_window::display = nullptr;
wxTimer* selection_window::ticker = nullptr;
std::vector<std::string> selection_window::opened;
int selection_window::pastes = 0;

// Drags from offset 6 of "first line of text" (the "l") to offset 10 of "second line here" (the
// "e" of "line"). The escape sequences are not part of the line text, the end is inclusive, and
// the hard line end between the two lines is copied as CRLF.
TEST_F(selection_window, dragging_over_text_puts_it_on_the_clipboard) {
  const char text[] = "\x1b[1m\x1b[33mfirst line of text\x1b[0m\nsecond \x1b[32mline\x1b[0m here\nthird\n";
  display->xdisplay_ansi_text(text, int(sizeof text - 1));
  display->refresh_display();
  pump();
  const int first = line_containing("first line");
  ASSERT_GE(first, 0);
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(first, 6))));
  ASSERT_TRUE(xdotool("mousedown 1"));
  pump(50);
  // The intermediate move, with pumps around it, makes the drag arrive as separate motion events
  // rather than one jump.
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(first + 1, 3))));
  pump(50);
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(first + 1, 10))));
  ASSERT_TRUE(xdotool("mouseup 1"));
  pump(200);
  EXPECT_EQ(clipboard_seen_by_others(), "line of text\r\nsecond line");
  EXPECT_TRUE(display->model().selection.selecting) << "the highlight stays after the release";
  EXPECT_TRUE(opened.empty());

  // A plain click clears the highlight and leaves the clipboard as it was.
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(first, 2)) + " click 1"));
  pump(200);
  EXPECT_FALSE(display->model().selection.selecting);
  EXPECT_EQ(clipboard_seen_by_others(), "line of text\r\nsecond line");
}

TEST_F(selection_window, clicking_a_web_link_asks_the_main_window_to_open_it) {
  // Offset 12 of the first line lies inside the http link. The expected link keeps the closing
  // parenthesis but not the full stop after it, and clicking it both opens it through the listener
  // and puts it on the clipboard.
  display->write_text("read http://www.example.com/wiki/Thing_(game). now\nor ftp://files.example.com/pub here\n");
  display->refresh_display();
  pump();
  const int web = line_containing("wiki");
  ASSERT_GE(web, 0);
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(web, 12)) + " click 1"));
  pump(200);
  ASSERT_EQ(opened, std::vector<std::string>{"http://www.example.com/wiki/Thing_(game)"});
  EXPECT_EQ(clipboard_seen_by_others(), "http://www.example.com/wiki/Thing_(game)");

  // A link the browser must not get is selected and copied, not opened.
  const int ftp = line_containing("ftp://");
  ASSERT_GE(ftp, 0);
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(ftp, 8)) + " click 1"));
  pump(200);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(clipboard_seen_by_others(), "ftp://files.example.com/pub");
}

TEST_F(selection_window, the_middle_button_pastes_and_the_clipboard_helpers_fold_text) {
  // Each middle-button press asks the listener to paste into the command line once.
  ASSERT_TRUE(xdotool("mousemove --sync " + at(display->ClientToScreen(wxPoint(50, 50))) + " click 2"));
  pump(200);
  EXPECT_EQ(pastes, 1);
  ASSERT_TRUE(xdotool("click --repeat 2 --delay 80 2"));
  pump(200);
  EXPECT_EQ(pastes, 3) << "a double click is two presses, each pasting once";

  // The printf octal escapes put UTF-8 bytes on the clipboard. Both clipboard helpers return 1 on
  // success and fold non-ASCII text to the plain ASCII shown in the expectations, whether reading
  // or writing.
  run_pumping("printf 'caf\\303\\251 \\342\\202\\254' | xclip -selection clipboard -i");
  pump(200);
  std::string text;
  ASSERT_EQ(get_clipboard_data(text), 1);
  EXPECT_EQ(text, "cafe EU");
  ASSERT_EQ(set_clipboard_data("na\xc3\xafve"), 1);
  EXPECT_EQ(clipboard_seen_by_others(), "naive");
}

// Three hundred lines give plenty of scrollback. The button is pressed at offset 2 of the line
// above the current one, then the pointer is held 200 pixels above the window while the view keeps
// scrolling back.
TEST_F(selection_window, dragging_above_the_window_scrolls_back_while_the_pointer_stays) {
  for (int i = 0; i < 300; ++i) display->write_text(("scroll line " + std::to_string(i) + "\n").c_str());
  display->refresh_display();
  pump();
  krel_textctrl_model& m = display->model();
  const int bottom = m.current_line();
  ASSERT_TRUE(xdotool("mousemove --sync " + at(screen_point(bottom - 1, 2))));
  ASSERT_TRUE(xdotool("mousedown 1"));
  pump(50);
  wxPoint above = display->ClientToScreen(wxPoint(30, -200));
  ASSERT_TRUE(xdotool("mousemove --sync " + at(above)));
  pump(600);
  const int view = m.view_line();
  // After 600 ms the view must be more than one visible page above the bottom line and no longer
  // following new output.
  EXPECT_LT(view, bottom - m.visible_line_count()) << "more than a page back after 600 ms";
  EXPECT_FALSE(m.is_following());
  pump(300);
  EXPECT_LT(m.view_line(), view) << "still scrolling while the pointer stays above";
  ASSERT_TRUE(xdotool("mouseup 1"));
  pump(200);
  // From where the pointer was released, far back, to the anchor ("scr" of the line pressed).
  const std::string copied = clipboard_seen_by_others();
  ASSERT_GT(copied.size(), 5u);
  // The copy ends at the anchor: the pressed line starts "scr", offset 2 being inclusive, and the
  // CRLF before it ends the previous line.
  EXPECT_EQ(copied.substr(copied.size() - 5), "\r\nscr");
  EXPECT_NE(copied.find("\r\nscroll line " + std::to_string(bottom - 2) + "\r\n"), std::string::npos);
  EXPECT_NE(copied.find("\r\nscroll line " + std::to_string(bottom - 2 - m.visible_line_count()) + "\r\n"),
            std::string::npos)
      << "lines scrolled past are part of the selection";
  // Once the button is released, another 300 ms of pumping must leave the view where it stopped.
  const int stopped = m.view_line();
  pump(300);
  EXPECT_EQ(m.view_line(), stopped) << "the release stops the scrolling";
}

}  // namespace
