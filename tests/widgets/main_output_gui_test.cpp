// The main output window on a real (virtual) display: coloured text, wrapping, the scroll lock
// with its red frame under the mouse wheel, and what reaches the screen.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "client/display/palettes.h"
#include "client/display/textctrl_window.h"
#include "client/drawing/wx_fonts.h"
#include "client/widget_base/button_themes.h"
#include "client/widget_base/fonts.h"
#include "client/widget_base/image_buttons.h"

// Last: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

inline void PrintTo(const krel_rgb& c, std::ostream* os) { *os << "rgb(" << c.red << "," << c.green << "," << c.blue << ")"; }

namespace {

// No wx main loop runs in these tests, so pending events and idle processing are dispatched by
// hand for the given time.
void pump(int milliseconds = 150) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Reads the window's pixels back from the X server (what the user would see).
wxImage grab(wxWindow* window) {
  // Pixels are read from the root window at the window's screen position, so whatever lies on top
  // of the window there is what gets captured.
  wxSize size = window->GetClientSize();
  wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  Display* x_display = XOpenDisplay(nullptr);
  // Without an X display the image is empty; callers check IsOk.
  if (!x_display) return wxImage();
  XImage* shot = XGetImage(x_display, DefaultRootWindow(x_display), origin.x, origin.y, unsigned(size.GetWidth()),
                           unsigned(size.GetHeight()), AllPlanes, ZPixmap);
  wxImage image;
  if (shot) {
    image.Create(size.GetWidth(), size.GetHeight());
    for (int y = 0; y < size.GetHeight(); ++y)
      for (int x = 0; x < size.GetWidth(); ++x) {
        unsigned long p = XGetPixel(shot, x, y);
        // Red is taken from bits 16-23, green from 8-15 and blue from 0-7, which fits a visual
        // with eight bits per channel in that layout.
        image.SetRGB(x, y, (p >> 16) & 255, (p >> 8) & 255, p & 255);
      }
    XDestroyImage(shot);
  }
  XCloseDisplay(x_display);
  return image;
}

// Update forces the pending paint, and pumping gives the X server time to show it before the
// read-back.
wxImage screenshot(wxWindow* window) {
  window->Update();
  pump(200);
  return grab(window);
}

krel_rgb screen_rgb(const wxImage& image, int x, int y) {
  return krel_rgb(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Runs the command through the shell; std::system returns 0 only when it exits with status 0.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// One application, frame and display serve the whole suite, so text written by one test is still
// there in the next.
class main_output_window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // wxEntryStart takes argc by reference, so these live in static storage for the life of the
    // program.
    static int argc = 1;
    static char name[] = "main_output_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    wxTheApp->CallOnInit();
    // The active loop is what pump dispatches through; without it GetActive would return null.
    wxEventLoopBase::SetActive(new wxEventLoop());
    frame = new wxFrame(nullptr, wxID_ANY, "scrollback", wxPoint(20, 20), wxSize(640, 400));
    display = new krel_main_ansi_display(frame);
    frame->Show();
    // Half a second of events lets the frame be mapped and first painted before any test reads the
    // screen.
    pump(500);
  }
  static void TearDownTestSuite() {
    // Destroy only schedules deletion; pumping lets it happen before wxEntryCleanup tears down the
    // application.
    frame->Destroy();
    pump(100);
    wxEntryCleanup();
  }
  static wxFrame* frame;
  static krel_main_ansi_display* display;
};

wxFrame* main_output_window::frame = nullptr;
krel_main_ansi_display* main_output_window::display = nullptr;

// Finds the strongest pixel of a text cell area in the bitmap: glyph pixels carry the text
// colour scaled by their coverage.
krel_rgb strongest(const krel_bitmap& b, int x0, int y0, int x1, int y1) {
  // Only a strictly larger channel sum replaces best, so on ties the first pixel scanned is kept.
  krel_rgb best;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      krel_rgb c = b.rgb_at(x, y);
      if (c.red + c.green + c.blue > best.red + best.green + best.blue) best = c;
    }
  return best;
}

TEST_F(main_output_window, coloured_text_wraps_and_reaches_the_screen) {
  krel_textctrl_model& model = display->model();
  ASSERT_GT(model.client_width(), 300);
  const char text[] = "\x1b[1m\x1b[31mREDREDRED\x1b[0m\x1b[32m GREENGREEN\n";
  // sizeof counts the terminating NUL, hence the - 1.
  display->xdisplay_ansi_text(text, int(sizeof text - 1));
  std::string words;
  for (int i = 0; i < 40; ++i) words += "wrapping words ";
  display->write_text(words.c_str());
  display->write_text("\n");
  display->refresh_display();
  pump();

  EXPECT_GT(model.render_line_count(), 4u) << "the long line wrapped";
  // Only the inner rendered lines are checked: none may be a hard break, and each must fit the
  // wrap width when measured at the width of 'w'.
  for (int line = 1; line + 1 < int(model.render_line_count()) - 1; ++line) {
    EXPECT_FALSE(model.line_hard_break(line));
    const int w = display->look().text_font().char_size('w').width;
    EXPECT_LE(model.line_text(line).size() * size_t(w), size_t(model.wrap_width()));
  }
  EXPECT_EQ(model.line_text(0), "REDREDRED GREENGREEN");

  const krel_bitmap& rendered = display->render_now();
  int line_height = model.line_height();
  int cell = display->look().text_font().char_size('R').width;
  int rows_up = int(model.render_line_count()) - 1;  // line 0 is this many rows above the bottom row
  int y0 = model.client_height() - line_height - 2 - 1 - rows_up * line_height;
  // Text starts 2 pixels in. The nine red letters fill cells 0-8, and green runs from cell 10,
  // after the space in cell 9.
  krel_rgb red = strongest(rendered, 2, y0, 2 + 9 * cell, y0 + line_height);
  krel_rgb green = strongest(rendered, 2 + 10 * cell, y0, 2 + 20 * cell, y0 + line_height);
  EXPECT_GT(red.red, 200);
  // 0x55 is a third of 0xff, so the green and blue of bright red sit near a third of its red.
  EXPECT_NEAR(red.green, red.red / 3, 6) << "bright red ff5555";
  EXPECT_EQ(red.green, red.blue);
  EXPECT_GT(green.green, 120);
  EXPECT_EQ(green.red, 0) << "normal green 00aa00";
  EXPECT_EQ(green.blue, 0);

  wxImage shot = screenshot(display);
  ASSERT_TRUE(shot.IsOk());
  int compared = 0;
  // Every third column is compared, and black pixels are skipped. Requiring more than ten
  // comparisons keeps the check from passing on an empty row.
  for (int y = y0; y < y0 + line_height; ++y)
    for (int x = 2; x < 2 + 20 * cell; x += 3) {
      krel_rgb expected = rendered.rgb_at(x, y);
      if (expected.red + expected.green + expected.blue == 0) continue;
      EXPECT_EQ(screen_rgb(shot, x, y), expected) << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 10);
  EXPECT_EQ(screen_rgb(shot, 0, 100), krel_rgb(255, 255, 255)) << "white outer frame while following";
}

TEST_F(main_output_window, wheel_holds_the_view_with_a_red_frame_and_right_click_releases_it) {
  krel_textctrl_model& model = display->model();
  for (int i = 0; i < 200; ++i) display->write_text(("filler line " + std::to_string(i) + "\n").c_str());
  display->refresh_display();
  pump();
  ASSERT_TRUE(model.is_following());
  // The pointer must be over the display for the wheel click to reach it.
  wxPoint centre = display->ClientToScreen(wxPoint(100, 100));
  ASSERT_TRUE(xdotool("mousemove --sync " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
  pump(100);
  // In X, button 4 is the wheel turning up and button 3 the right button.
  ASSERT_TRUE(xdotool("click 4"));
  pump(300);
  ASSERT_FALSE(model.is_following()) << "wheel up holds the view";
  int held_at = model.view_line();
  EXPECT_LT(held_at, model.current_line());
  for (int i = 0; i < 20; ++i) display->write_text("new text\n");
  display->refresh_display();
  pump();
  EXPECT_EQ(model.view_line(), held_at) << "new text does not move a held view";
  wxImage shot = screenshot(display);
  EXPECT_EQ(screen_rgb(shot, 0, 100), krel_rgb(255, 0, 0)) << "red outer frame while held";
  // The held frame is two pixels wide: the outer column is 255 red and the next is 192 red.
  EXPECT_EQ(screen_rgb(shot, 1, 100), krel_rgb(192, 0, 0));

  ASSERT_TRUE(xdotool("click 3"));
  pump(300);
  EXPECT_TRUE(model.is_following());
  EXPECT_EQ(model.view_line(), model.current_line());
  shot = screenshot(display);
  EXPECT_EQ(screen_rgb(shot, 0, 100), krel_rgb(255, 255, 255));
}

TEST_F(main_output_window, scroll_bar_thumb_moves_the_view) {
  krel_textctrl_model& model = display->model();
  for (int i = 0; i < 100; ++i) display->write_text("more\n");
  display->refresh_display();
  pump();
  ASSERT_TRUE(display->scroll_bar()->IsShown());
  // The thumb position tracks top_line.
  EXPECT_EQ(display->scroll_bar()->GetThumbPosition(), model.top_line());
  model.scroll_bar_moved(10);
  EXPECT_TRUE(model.held());
  // After moving the thumb to 10, view_line is 10 plus the visible line count, so view_line names
  // the row at the bottom of the view.
  EXPECT_EQ(model.view_line(), 10 + model.visible_line_count());
  // Putting the thumb at the last page returns the view to following new text.
  model.scroll_bar_moved(model.current_line() - model.visible_line_count());
  EXPECT_TRUE(model.is_following());
}

TEST_F(main_output_window, colour_flash_and_border_flash_run_on_their_timers) {
  krel_textctrl_model& model = display->model();
  display->parse_colorflash("ff0000 00ff00 3");
  // The flash shows its first colour as soon as it is parsed.
  EXPECT_EQ(model.background(), krel_rgb(255, 0, 0));
  pump(700);
  EXPECT_FALSE(model.flash_active());
  EXPECT_EQ(model.background(), krel_rgb(0, 0, 0)) << "back to the base colour one step after the fade";

  display->flash_border();
  pump(300);
  wxImage shot = screenshot(display);
  krel_rgb inner = screen_rgb(shot, 0, 100);
  EXPECT_TRUE(inner == krel_rgb(0, 0, 0) || inner == krel_rgb(255, 255, 255));
  // While the border flashes, the outer column takes the inner frame's colour instead of a frame
  // of its own.
  EXPECT_EQ(screen_rgb(shot, 1, 100), inner) << "two-pixel inner frame, no outer frame";
  pump(4200);
  shot = screenshot(display);
  EXPECT_EQ(screen_rgb(shot, 0, 100), krel_rgb(255, 255, 255)) << "default frame after twenty firings";
  EXPECT_EQ(screen_rgb(shot, 1, 100), krel_rgb(128, 128, 128));
}

TEST_F(main_output_window, command_button_pictures_follow_the_theme_and_clicks_send_the_command) {
  struct recording_target : command_button_target {
    std::string sent;
    int clicks = 0;
    // The two hooks record separately: sent holds the last command, and clicks counts
    // button_clicked calls.
    void run_button_command(const char* command) override { sent = command; }
    void button_clicked(wxWindow*) override { ++clicks; }
  } target;
  std::string& sent = target.sent;
  auto* button = new krel_command_button(frame);
  button->set_target(&target);
  button->set_size(60, 20);
  button->setup_command_button("north", "n", true);
  button->mouse_down(true);
  EXPECT_EQ(sent, "n");
  // A lit press sends its command at once and leaves the button in state 1 until release or leave.
  EXPECT_EQ(button->state(), 1);
  button->mouse_leave();
  EXPECT_EQ(button->state(), 0) << "dragging out returns the button to normal";
  const krel_bitmap& face = button->render_now();
  EXPECT_EQ(face.rgb_at(30, 4), button->look().button_theme().colour[1]) << "lit normal face";
  button->set_enabled(false);
  sent.clear();
  button->mouse_down(true);
  EXPECT_TRUE(sent.empty());
  // clicks is still 1 from the first press, so the press on the disabled button reached neither
  // hook.
  EXPECT_EQ(target.clicks, 1) << "a disabled button takes no click at all";
  // The suite's frame outlives this test, so the button is destroyed here rather than left for the
  // frame's teardown.
  button->Destroy();
}

// A frame that owns a look, as the main window does with the client context's.
class look_frame : public wxFrame, public widget_look_source {
 public:
  explicit look_frame(const char* title) : wxFrame(nullptr, wxID_ANY, title, wxPoint(40, 40), wxSize(300, 200)) {}
  // Windows inside this frame draw with look_, not the application's defaults.
  widget_look& look() override { return look_; }

 private:
  // Each frame builds its own look, so changes to one frame's look cannot reach another.
  widget_look look_{render_native_font_glyphs};
};

// Two main windows' looks are their own: a font, theme, colour mode or tooltip change in one reaches
// the windows inside it (nested ones too) and leaves the other's and a frame's without a look
// alone; a window outside any source draws with the defaults.
TEST_F(main_output_window, each_frame_draws_with_its_own_look) {
  auto* first = new look_frame("first");
  auto* second = new look_frame("second");
  struct in_frame {
    krel_command_button* button;
    krel_ansi_display* text;
  };
  // The text display sits inside an extra plain window, so the look has to be found through a
  // nested parent.
  auto populate = [](wxWindow* parent) {
    in_frame w{new krel_command_button(parent), new krel_ansi_display(new wxWindow(parent, wxID_ANY))};
    w.button->set_size(60, 20);
    w.button->setup_command_button("north", "n", true);
    w.button->set_tooltip("Go north");
    w.text->set_size(200, 100);
    return w;
  };
  // loose is placed in the suite frame, which is no look source, so its windows must keep the
  // defaults.
  const in_frame a = populate(first), b = populate(second), loose = populate(frame);
  first->Show();
  second->Show();
  // The 13 bytes are the two escape sequences (4 + 5 bytes) and "red\n". Committing the pending
  // text records it, and the colour of the last recorded run is returned.
  auto red_of = [](krel_ansi_display* text) {
    text->xdisplay_ansi_text("\x1b[1m\x1b[31mred\n", 13);
    text->interpreter().commit_pending_text();
    krel_rgb last;
    text->interpreter().for_each_recorded([&](const char*, int, krel_rgb colour, int, int) { last = colour; });
    return last;
  };

  ASSERT_TRUE(first->look().set_button_theme(1));
  ASSERT_TRUE(first->look().set_palette_mode(2));
  ASSERT_TRUE(first->look().set_tooltips(false));
  // The width is taken before the font change, giving one baseline for all three displays.
  const int w_before = b.text->model().char_width('w');
  set_text_font_size(first->look(), 24);
  // Existing windows pick up the new theme, palette and tooltip setting only through these
  // broadcasts.
  broadcast_button_theme_changed();
  broadcast_palette_changed();
  broadcast_tooltips_changed();

  const krel_rgb blue = find_button_theme(1)->colour[1];
  const krel_rgb grey = find_button_theme(widget_look::default_button_theme)->colour[1];
  EXPECT_EQ(a.button->render_now().rgb_at(30, 4), blue);
  EXPECT_EQ(b.button->render_now().rgb_at(30, 4), grey);
  EXPECT_EQ(loose.button->render_now().rgb_at(30, 4), grey);
  krel_rgb bright_red;
  ASSERT_TRUE(palette_lookup(palette_for_mode(2), '1', 4, &bright_red));
  EXPECT_EQ(red_of(a.text), bright_red) << "the nested display follows its frame's colour mode";
  ASSERT_TRUE(palette_lookup(palette_for_mode(0), '1', 4, &bright_red));
  EXPECT_EQ(red_of(b.text), bright_red);
  EXPECT_EQ(red_of(loose.text), bright_red);
  EXPECT_EQ(a.button->GetToolTip(), nullptr);
  EXPECT_NE(b.button->GetToolTip(), nullptr);
  EXPECT_NE(loose.button->GetToolTip(), nullptr);
  EXPECT_GT(a.text->model().char_width('w'), w_before) << "the bigger font reached the nested display";
  EXPECT_EQ(b.text->model().char_width('w'), w_before);
  EXPECT_EQ(loose.text->model().char_width('w'), w_before);

  // A window made after the change starts with its frame's look.
  const in_frame late = populate(first);
  EXPECT_EQ(late.button->render_now().rgb_at(30, 4), blue);
  EXPECT_EQ(late.button->GetToolTip(), nullptr);
  ASSERT_TRUE(palette_lookup(palette_for_mode(2), '1', 4, &bright_red));
  EXPECT_EQ(red_of(late.text), bright_red);
  // The loose display's extra parent is destroyed explicitly, because the suite frame outlives
  // this test.
  loose.button->Destroy();
  loose.text->GetParent()->Destroy();
  first->Destroy();
  second->Destroy();
  // Destroyed frames are deleted on idle processing, so this runs before the next test shares the
  // application.
  wxTheApp->ProcessIdle();  // deletes the destroyed frames
}

}  // namespace

// A plain gtest main; the wx application is set up by the fixture's SetUpTestSuite, not here.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
