// The automap's display and renderer on a real (virtual) display: a map in colour, the slide when
// the player walks (the picture moves, then settles), the jolt of a wall bump, the compass under
// the pointer and a click on its north arrow, and the floating frame.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "client/widgets/automap/automap_controller.h"
#include "client/widgets/automap/automap_windows.h"
#include "client/widgets/automap/terrain_table.h"
#include "core/timers.h"

// Last: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One main-timer tick: the animation timers advance by 20 and the toolkit runs its events.
void tick(int count = 1) {
  // timers_run(20) moves the animation timers on; then pending toolkit events and idle handlers
  // run so repaints happen, and the short sleep gives the X server time to draw.
  for (int i = 0; i < count; ++i) {
    timers_run(20);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs ticks until done() holds or the deadline passes.
template <typename Fn>
bool tick_until(Fn done, int milliseconds = 5000) {
  // A steady clock keeps clock changes from moving the deadline; done() is checked once more
  // afterwards, so a condition met on the last tick still counts.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    tick();
  }
  return done();
}

// The window's pixels as the X server shows them.
std::vector<uint32_t> grab(wxWindow* window, int& width, int& height) {
  // Update finishes pending paints first, because the pixels are read from the root window, not
  // from the window's own buffer.
  window->Update();
  wxSize size = window->GetClientSize();
  width = size.GetWidth();
  height = size.GetHeight();
  wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  std::vector<uint32_t> pixels;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return pixels;
  // Reading the root window at the window's screen position also captures anything lying on top of
  // it.
  XImage* shot = XGetImage(x, DefaultRootWindow(x), origin.x, origin.y, unsigned(width), unsigned(height), AllPlanes,
                           ZPixmap);
  if (shot) {
    for (int y = 0; y < height; ++y)
      for (int xx = 0; xx < width; ++xx) pixels.push_back(uint32_t(XGetPixel(shot, xx, y) & 0xffffff));
    XDestroyImage(shot);
  }
  XCloseDisplay(x);
  return pixels;
}

std::vector<uint32_t> screenshot(wxWindow* window) {
  int w = 0, h = 0;
  // Three ticks first, so the latest change is painted before the grab.
  tick(3);
  return grab(window, w, h);
}

// Runs xdotool through the shell; it is true only when the command exits with status 0, so tests
// can assert on it.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

char code_char(int v) { return static_cast<char>(64 + v); }

// Rooms everywhere in a checkerboard of two terrains, a wall north of the player.
std::string map_text(char slide) {
  std::string out(1, slide);
  for (int y = 0; y <= 22; y += 2) {
    // Section 1 is code 0 everywhere except edge (11, 10), which gets 4; section 2 is all '@' (0),
    // and 'D' gives 4 in both diagonal halves of every corner.
    for (int x = 1; x <= 21; x += 2) out += code_char(x == 11 && y == 10 ? 4 : 0);
    out += '\n';
  }
  for (int y = 1; y <= 21; y += 2) out += std::string(12, '@') + "\n";
  for (int pass = 0; pass < 2; ++pass)
    for (int y = 0; y <= 22; y += 2) out += std::string(12, 'D') + "\n";
  for (int y = 1; y <= 21; y += 2) {
    for (int x = 1; x <= 21; x += 2) {
      // With x and y odd, ((x + y) / 2) % 2 flips with each room step in either direction: a
      // checkerboard of terrains 0 and 1. The player's room (11, 11) gets 1, the grey one.
      out += code_char(((x + y) / 2) % 2);
      out += code_char(y == 11 ? 2 : 0);
      // Seeds stay in 1..50; for (11, 11), 33 + 11 = 44, so the seed is 45.
      out += code_char(1 + (x * 3 + y) % 50);
      out += code_char(0);
    }
    out += '\n';
  }
  return out;
}

class automap_windows : public ::testing::Test {
 protected:
  // Starts wxWidgets by hand, once for the suite: argc and argv are static so they outlive the
  // app, and an active event loop lets tick dispatch events without running a main loop.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "automap_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    wxEventLoopBase::SetActive(new wxEventLoop());
    frame = new wxFrame(nullptr, wxID_ANY, "map host", wxPoint(20, 20), wxSize(400, 400));
    // A panel between frame and map: a frame would stretch its only child over its whole area.
    host = new wxPanel(frame);
    display = new krel_automap_display(host, 9);
    // These two base colours are the ones the screenshot tests count.
    const terrain_table_entry table[] = {{0x2f8f2f, 0, 0, 0}, {0x8c8c84, 0, 0, 0}};
    display->map().terrain().replace(table, 2);
    display->map().logged_in = [] { return true; };
    // The hooks store sounds and sent commands in static members for the tests to check.
    display->map().wall_bump_sound = [] { ++bump_sounds; };
    display->renderer().send_command = [](const char* word) { sent.push_back(word); };
    controller = new automap_controller(display->map(), display->header());
    frame->Show();
    // Twenty-five ticks let the frame appear and paint before any test runs.
    tick(25);
  }
  static void TearDownTestSuite() {
    // The controller is deleted before the frame is destroyed, and ticks let the destroy finish
    // before wxEntryCleanup.
    delete controller;
    frame->Destroy();
    tick(5);
    wxEntryCleanup();
  }
  static void send_map(char slide) {
    std::string text = map_text(slide);
    controller->queue_socket_data(text.data(), int(text.size()));
  }
  static wxFrame* frame;
  static wxPanel* host;
  static krel_automap_display* display;
  static automap_controller* controller;
  static std::vector<std::string> sent;
  static int bump_sounds;
};

wxFrame* automap_windows::frame = nullptr;
wxPanel* automap_windows::host = nullptr;
krel_automap_display* automap_windows::display = nullptr;
automap_controller* automap_windows::controller = nullptr;
std::vector<std::string> automap_windows::sent;
int automap_windows::bump_sounds = 0;

TEST_F(automap_windows, sizes_follow_the_zoom) {
  // At zoom 9 the view is 9 * 18 + 3 = 165 square; the display adds 2 across and 23 down around
  // it, with the view at (1, 22).
  EXPECT_EQ(display->GetSize(), wxSize(9 * 18 + 3 + 2, 9 * 18 + 3 + 23));
  EXPECT_EQ(display->renderer().GetPosition(), wxPoint(1, 22));
  display->zoom_in();
  EXPECT_EQ(display->renderer().GetSize(), wxSize(11 * 18 + 3, 11 * 18 + 3));
  EXPECT_EQ(display->GetSize(), wxSize(11 * 18 + 5, 11 * 18 + 26));
  // A zoom of 8 comes back as 9, and the view returns to 165.
  display->set_zoom(8);
  EXPECT_EQ(display->map().zoom(), 9);
  EXPECT_EQ(display->renderer().GetSize(), wxSize(165, 165));
}

TEST_F(automap_windows, map_slides_in_settles_and_bumps) {
  send_map('@');
  ASSERT_TRUE(tick_until([] { return !display->map().animation_running(); }));
  std::vector<uint32_t> still = screenshot(&display->renderer());
  ASSERT_FALSE(still.empty());
  // Colour: the two terrains fill the view.
  int green = 0, grey = 0;
  for (uint32_t p : still) {
    green += p == 0x2f8f2f;
    grey += p == 0x8c8c84;
  }
  EXPECT_GT(green, 1000);
  EXPECT_GT(grey, 1000);

  // Walking east: the new map starts a room to the right and slides into place.
  send_map('B');
  // 'B' means east: this picture is taken mid-slide, so it must differ from the still one.
  std::vector<uint32_t> sliding = screenshot(&display->renderer());
  EXPECT_NE(sliding, still);
  ASSERT_TRUE(tick_until([] { return !display->map().animation_running(); }));
  std::vector<uint32_t> settled = screenshot(&display->renderer());
  tick(5);
  EXPECT_EQ(screenshot(&display->renderer()), settled) << "nothing moves once settled";

  // A bump jolts the view toward the wall and springs back, with the sound.
  int sounds = bump_sounds;
  controller->wall_bump(0);
  EXPECT_EQ(bump_sounds, sounds + 1);
  // The jolt sets offset_y to -6 at once; it returns to 0 when the animation ends.
  EXPECT_EQ(display->map().offset_y(), -6);
  ASSERT_TRUE(tick_until([] { return !display->map().animation_running(); }));
  EXPECT_EQ(display->map().offset_y(), 0);
}

TEST_F(automap_windows, header_shows_area_and_combat) {
  controller->set_area_name("Brindlemark Town");
  tick(2);
  std::vector<uint32_t> area = screenshot(display);
  controller->set_combat(1);
  std::vector<uint32_t> combat = screenshot(display);
  EXPECT_NE(area, combat);
  int reddish = 0;
  // Counts pixels with red above 200 and green between 60 and 160, which leaves room for glyph
  // blending around (255, 128, 128).
  for (uint32_t p : combat) reddish += (p >> 16) > 200 && ((p >> 8) & 255) < 160 && ((p >> 8) & 255) > 60;
  EXPECT_GT(reddish, 10) << "\"Combat!\" in (255, 128, 128)";
  // Combat is switched off again so later tests see the area header.
  controller->set_combat(0);
}

TEST_F(automap_windows, clicking_the_compass_north_arrow_walks_north) {
  display->map().set_exits(1 | 4);
  // a, 41% of the view size, is the distance from the centre to the point on the north arrow used
  // below.
  const int s = display->map().view_size(), c = s / 2, a = s * 41 / 100;
  // Converted to screen coordinates, because xdotool moves the pointer on the screen.
  wxPoint north = display->renderer().ClientToScreen(wxPoint(c, c - a));
  sent.clear();
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(north.x) + " " + std::to_string(north.y)));
  // Waits until the pointer is inside and the map reports direction 7 for that point.
  ASSERT_TRUE(tick_until([] { return display->map().pointer_inside() && display->map().hovered_direction() == 7; }))
      << "inside " << display->map().pointer_inside() << " hovered " << display->map().hovered_direction() << " at "
      << north.x << "," << north.y;
  std::vector<uint32_t> shot = screenshot(&display->renderer());
  int hovered = 0;
  for (uint32_t p : shot) hovered += p == 0x40a040;
  EXPECT_GT(hovered, 10) << "the hovered exit arrow is filled (64, 160, 64)";
  ASSERT_TRUE(xdotool("click 1"));
  // The click reaches send_command through the event loop, so the test waits for it.
  ASSERT_TRUE(tick_until([] { return !sent.empty(); }));
  EXPECT_EQ(sent, std::vector<std::string>{"north"});
  // The centre sends nothing.
  wxPoint centre = display->renderer().ClientToScreen(wxPoint(c, c));
  // A centre click hits no arrow: after ten ticks there is still only one command.
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1"));
  tick(10);
  EXPECT_EQ(sent.size(), 1u);
  // The pointer leaves the map, so later tests start with no hover.
  ASSERT_TRUE(xdotool("mousemove --sync 1000 700"));
  ASSERT_TRUE(tick_until([] { return !display->map().pointer_inside(); }));
}

TEST_F(automap_windows, display_floats_in_the_map_frame) {
  auto* map_frame = new krel_automap_frame(frame);
  EXPECT_EQ(map_frame->GetTitle(), "Brindlemark Map");
  // The display moves into the floating frame and is sized to fill it; it goes back to host before
  // the frame is destroyed, so the shared display lives on for other tests.
  display->Reparent(map_frame);
  display->SetSize(0, 0, display->display_width(), display->display_height());
  map_frame->SetClientSize(display->display_width(), display->display_height());
  map_frame->Show();
  tick(20);
  std::vector<uint32_t> shot = screenshot(&display->renderer());
  int green = 0;
  for (uint32_t p : shot) green += p == 0x2f8f2f;
  EXPECT_GT(green, 1000);
  bool closed = false;
  // The on_close hook records the close, and the frame is only hidden, not destroyed.
  map_frame->on_close = [&] { closed = true; };
  map_frame->Close();
  tick(3);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(map_frame->IsShown()) << "closing only hides the frame";
  display->Reparent(host);
  map_frame->Destroy();
  tick(3);
}

}  // namespace

// A plain gtest main; the wx app is started in SetUpTestSuite instead.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
