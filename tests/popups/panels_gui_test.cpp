// The button panels, popup windows and channel window on a real (virtual) display, driven through
// the interfaces the dispatch and the command line use: what a click sends, what the server's
// tags show, where popups open and what they tell the server, and the channel tabs' marks.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/config/launch_options.h"
#include "client/config/tconfig.h"
#include "client/display/textctrl_window.h"
#include "client/events/event_hub.h"
#include "client/events/events.h"
#include "client/input/shortcut_table.h"
#include "client/widget_base/button_themes.h"
#include "client/widgets/automap/automap_keys.h"
#include "client/widgets/automap/automap_part.h"
#include "client/widgets/channel_window/channel_window.h"
#include "client/widgets/channel_window/channel_window_keys.h"
#include "client/widgets/channel_window/channel_window_part.h"
#include "client/widgets/direction_buttons/direction_buttons_window.h"
#include "client/widgets/fkey_buttons/fkey_buttons_keys.h"
#include "client/widgets/fkey_buttons/fkey_buttons_part.h"
#include "client/widgets/fkey_buttons/fkey_buttons_window.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widgets/group_display/group_display_part.h"
#include "client/widgets/hint_buttons/hint_buttons_window.h"
#include "client/widgets/popups/popup_windows.h"
#include "client/widgets/popups/popups_keys.h"
#include "client/widgets/popups/popups_part.h"
#include "client/widgets/status_display/status_display_keys.h"
#include "client/widgets/status_display/status_display_part.h"

namespace {

// Runs the active event loop for a fixed wall time. Each round dispatches every pending event,
// then runs the idle handlers, then sleeps 5 ms, so the default 100 ms gives about twenty rounds.
// Tests call it after any change the widgets apply through queued events, such as showing, moving
// or laying out.
void pump(int milliseconds = 100) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    // The loop is fetched each round. It is the one SetUpTestSuite makes active, so pump needs
    // that setup to have run first.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (loop->Pending()) loop->Dispatch();
    // Idle handlers are driven here because Pending and Dispatch alone do not deliver wxWidgets
    // idle events.
    wxTheApp->ProcessIdle();
    // The short sleep leaves time for the display server and the xdotool process between rounds,
    // instead of spinning at full speed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Pumps until the condition holds or the deadline passes.
template <typename Condition>
bool wait_for(Condition condition, int milliseconds = 5000) {
  // Checks the condition before each 20 ms pump, with a default deadline of 5 seconds.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    pump(20);
  }
  // One last check after the deadline, so a change that arrived during the final pump still counts
  // as success.
  return condition();
}

// Which entry a line took: the command entry, or the server-defined one that never runs "//".
enum class entry { command, server_defined };

// Holds one line as the services received it. The defaulted equality lets a test compare the whole
// vector of sends against an expected list. The through field defaults to the command entry, so an
// expected command-line send needs only text and echo.
struct sent_line {
  std::string text;
  int echo;
  entry through = entry::command;
  bool operator==(const sent_line&) const = default;
};

// Declared in the same namespace as sent_line so googletest finds it by argument-dependent lookup
// and prints readable values when a comparison fails.
void PrintTo(const sent_line& s, std::ostream* os) {
  *os << "'" << s.text << "' echo " << s.echo << (s.through == entry::server_defined ? " (server-defined)" : "");
}

// Implements the window services the widgets need. It records every line sent and counts each time
// focus is handed back. It also exposes a settable play state and owns its config, launch options
// and shortcut table, so tests can set and read them directly.
class recording_services : public main_window_services {
 public:
  explicit recording_services(wxFrame& frame) : frame_(frame) {}
  wxFrame& frame() override { return frame_; }
  // Aborting ends the whole test binary, not one test, so any widget that reached this would show
  // up at once.
  [[noreturn]] dispatch_router& router() override { std::abort(); }  // the widgets here never ask
  TConfig& config() override { return configuration; }
  krel_client_system_config& system_config() override { return configuration.system(); }
  const krel_launch_options& launch_options() override { return launch; }
  // The text is copied into a std::string at once, so the record does not depend on how long the
  // caller's buffer lives. These entries keep the default entry::command.
  void process_command_line(const char* text, int echo) override { sent.push_back({text, echo}); }
  void process_server_defined_line(const char* text, int echo) override {
    sent.push_back({text, echo, entry::server_defined});
  }
  // The hint test expects one return after one click. The function-key test expects two: one from
  // the real click and one from the direct press made while disconnected.
  void transfer_focus_main(wxWindow*) override { ++focus_returns; }
  void request_layout() override {}
  void layout_now() override {}
  play_state current_play_state() override { return state; }
  krel_main_ansi_display* main_output_window() override { return nullptr; }
  void open_url(const char*) override {}
  // Returns the member table, so the Control keys the parts register during create and attach land
  // here, and tests run them through keys.run.
  shortcut_table* shortcuts() override { return &keys; }

  std::vector<sent_line> sent;
  int focus_returns = 0;
  // Starts as playing. The function-key and Control-digit tests switch it to disconnected to check
  // that nothing is sent.
  play_state state = play_state::playing;
  TConfig configuration;
  krel_launch_options launch;
  shortcut_table keys;

 private:
  wxFrame& frame_;
};

// One wxApp and one frame are shared by all tests in the suite and set up once. Each test gets
// fresh services, so sent lines, focus counts and config start empty.
class panels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Kept static so the argument storage handed to wxEntryStart lives for the whole suite.
    static int argc = 1;
    static char name[] = "panels_gui_test";
    static char* argv[] = {name, nullptr};
    // The app object is installed before wxEntryStart because main below only starts googletest
    // and declares no wxWidgets application.
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    // Runs the application's initialisation, which the usual wxWidgets entry point would otherwise
    // do.
    wxTheApp->CallOnInit();
    // No main loop ever runs. An event loop is therefore made active by hand, so pump and wait_for
    // can dispatch through it.
    wxEventLoopBase::SetActive(new wxEventLoop());
    // The tests' expected widget positions, such as hint buttons at x 700, are measured inside
    // this 800 by 560 frame.
    frame = new wxFrame(nullptr, wxID_ANY, "panels", wxPoint(0, 0), wxSize(800, 560));
    frame->Show();
    // Gives the frame time to appear before any test places widgets in it.
    pump(300);
  }
  static void TearDownTestSuite() {
    // A top-level window's Destroy is deferred to idle time. The pump lets that happen before
    // wxEntryCleanup tears the app down.
    frame->Destroy();
    pump(100);
    wxEntryCleanup();
  }
  // A new services object per test. Because it owns the TConfig, saved popup geometry and changed
  // settings do not carry into the next test.
  void SetUp() override { services = std::make_unique<recording_services>(*frame); }

  static wxFrame* frame;
  std::unique_ptr<recording_services> services;
};

wxFrame* panels::frame = nullptr;

// Runs xdotool through the shell with all output discarded, and returns true only on exit status
// 0. xdotool search fails when nothing matches, which the visibility wait in the popup test relies
// on.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0; }

// A real pointer click in the middle of a window.
void click_on(wxWindow* window) {
  // Takes the centre of the client area and converts it to screen coordinates, since xdotool moves
  // the pointer in screen space. A 41 by 41 button, for example, is hit at offset (20, 20).
  wxPoint p = window->ClientToScreen(wxPoint(window->GetClientSize().GetWidth() / 2, window->GetClientSize().GetHeight() / 2));
  // The --sync flag waits until the pointer has arrived before clicking. The click still reaches
  // the app through its event queue, which is why callers then wait_for the result.
  xdotool("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

TEST_F(panels, hint_buttons_show_the_server_labels_and_a_click_sends_the_command) {
  krel_hint_buttons hints(frame, *services);
  hints.set_rect(700, 10, 97, 500);
  // In a label, the text before the newline is shown and the text after it is the command. A "t"
  // suffix, as in "b5t", sets the tooltip of that button.
  hints.setup_button("b1", "Look\nlook");
  hints.setup_button("b2", "Score");
  hints.setup_button("b5", "Attack rat\nkill rat");
  hints.setup_button("b5t", "Fight the giant rat");
  pump();
  // Button indices start at 0, so button(0) is b1 and button(4) is b5. Button(2), which was never
  // set up, stays hidden.
  EXPECT_TRUE(hints.button(0)->IsShown());
  EXPECT_FALSE(hints.button(2)->IsShown());
  EXPECT_EQ(hints.button(0)->GetPosition(), wxPoint(700, 26));
  EXPECT_EQ(hints.button(1)->GetPosition(), wxPoint(700, 59));
  EXPECT_EQ(hints.button(4)->GetPosition(), wxPoint(700, 108));
  EXPECT_EQ(hints.button(4)->label(), "Attack rat");
  EXPECT_EQ(hints.button(4)->GetToolTipText(), "Fight the giant rat");

  // A real pointer click on b5 must send the part after the newline, "kill rat", through the
  // server-defined entry with echo 1, and hand the focus back once.
  click_on(hints.button(4));
  ASSERT_TRUE(wait_for([&] { return !services->sent.empty(); }));
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"kill rat", 1, entry::server_defined}}));
  EXPECT_EQ(services->focus_returns, 1);

  // Without a connection, the client's own hints replace the server's labels. Button 12 (index 11)
  // sends "quit" through the command entry.
  hints.show_disconnected_hints();
  pump();
  EXPECT_EQ(hints.button(0)->label(), "Connect");
  EXPECT_TRUE(hints.button(11)->IsShown());
  EXPECT_FALSE(hints.button(4)->IsShown());
  // mouse_down(true) presses the button directly, with no pointer involved, so the send is checked
  // right away without waiting.
  hints.button(11)->mouse_down(true);
  EXPECT_EQ(services->sent.back(), (sent_line{"quit", 1})) << "the client's own disconnected hint";
  hints.set_shown(false);
  EXPECT_FALSE(hints.button(0)->IsShown());
  // The buttons are children of the shared frame, which outlives this test, so they are destroyed
  // here.
  for (int i = 0; i < hint_buttons_model::count; ++i) hints.button(i)->Destroy();
}

TEST_F(panels, function_keys_carry_the_server_labels_and_send_their_key_while_playing) {
  krel_fkey_manager keys(frame, *services);
  keys.set_rect(0, 500, 358, 46);
  keys.set_shown(true);
  keys.setup_button("bf2", "Score");
  keys.setup_button("bf9", "ignored");
  keys.set_all_defined(true);
  // Set after set_all_defined, an empty label leaves bf4 (index 3) undefined.
  keys.setup_button("bf4", "");  // no label: not defined
  pump();
  EXPECT_EQ(keys.button(1)->GetSize(), wxSize(41, 41));
  EXPECT_EQ(keys.button(1)->GetPosition(), wxPoint(47, 503));
  EXPECT_EQ(keys.button(1)->lines().line1, "Score");
  EXPECT_TRUE(keys.button(1)->defined());
  EXPECT_FALSE(keys.button(3)->defined());
  // render_now draws the button into a bitmap. Sampling the same pixel against theme colours 1 and
  // 19 tells a defined key from an undefined one.
  const krel_bitmap& defined = keys.button(1)->render_now();
  EXPECT_EQ(defined.rgb_at(38, 38), keys.button(1)->look().button_theme().colour[1]);
  const krel_bitmap& undefined = keys.button(3)->render_now();
  EXPECT_EQ(undefined.rgb_at(38, 38), keys.button(3)->look().button_theme().colour[19]);

  click_on(keys.button(1));
  ASSERT_TRUE(wait_for([&] { return !services->sent.empty(); }));
  // F2 sends "f02" through the command entry with echo 1.
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"f02", 1}}));
  services->state = play_state::disconnected;
  // A release and then a press while disconnected send nothing, but the focus is still handed
  // back.
  keys.button(1)->mouse_up(true);
  keys.button(1)->mouse_down(true);
  EXPECT_EQ(services->sent.size(), 1u) << "nothing is sent while not playing";
  EXPECT_EQ(services->focus_returns, 2);
  for (int i = 0; i < fkey_button_count; ++i) keys.button(i)->Destroy();
}

TEST_F(panels, direction_buttons_light_the_exits) {
  krel_direction_buttons dirs(frame, *services);
  dirs.set_rect(700, 2, 97, 130);
  dirs.set_shown(true);
  pump();
  // Every direction starts disabled, so enable_all must come before exits can light buttons.
  EXPECT_EQ(dirs.button(0)->state(), krel_image_button::state_disabled) << "disabled until the first exits";
  dirs.enable_all();
  dirs.set_exits(0x01 | 0x100);
  const krel_button_theme& theme = dirs.button(3)->look().button_theme();
  // Lit and unlit buttons are told apart by one pixel compared against theme colours 1 and 6. The
  // messages name the exit each button index stands for.
  EXPECT_EQ(dirs.button(3)->render_now().rgb_at(15, 25), theme.colour[1]) << "N lit";
  EXPECT_EQ(dirs.button(1)->render_now().rgb_at(24, 25), theme.colour[1]) << "Up lit";
  EXPECT_EQ(dirs.button(7)->render_now().rgb_at(15, 25), theme.colour[6]) << "E unlit";
  EXPECT_EQ(dirs.button(6)->render_now().rgb_at(15, 25), theme.colour[1]) << "Out always lit";
  EXPECT_EQ(dirs.button(10)->GetPosition(), wxPoint(766, 101));
  // Pressing N sends "north" through the command entry with echo 1.
  dirs.button(3)->mouse_down(true);
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"north", 1}}));
  dirs.show(0);
  EXPECT_FALSE(dirs.button(3)->IsShown());
  for (int i = 0; i < direction_button_count; ++i) dirs.button(i)->Destroy();
}

// Builds a definition with a fixed size of 30 by 8. The options string carries words such as
// "menuonly", "nowrap" and "noscroll".
popup_definition popup(const char* name, const char* title, const char* command, const char* options) {
  popup_definition d;
  d.name = name;
  d.display_name = title;
  d.width = 30;
  d.height = 8;
  d.command = command;
  d.options = options;
  return d;
}

TEST_F(panels, a_popup_opens_from_its_button_shows_diverted_text_and_reopens_where_it_was) {
  auto manager = std::make_unique<krel_popup_manager>(frame, *services);
  manager->set_rect(0, 500, 800, 46);
  manager->create_window(popup("Score", "Character Score", "score", ""));
  // A second definition under an existing name does not replace the first.
  manager->create_window(popup("Score", "Again", "other", "menuonly"));  // ignored
  manager->create_window(popup("Journal", "Journal", "", "nowrap menuonly"));
  krel_popup_button* score = manager->find_button("Score");
  ASSERT_NE(score, nullptr);
  EXPECT_TRUE(score->IsShown());
  EXPECT_FALSE(manager->find_button("Journal")->IsShown()) << "menu only";
  EXPECT_EQ(score->GetPosition(), wxPoint(4, 504));
  // The menu lists both popups, while the button row hides the menu-only one.
  ASSERT_EQ(manager->menu_entries().size(), 2u);

  // A real click, once the new button has been mapped (a press before that reaches the frame).
  pump();
  click_on(score);
  krel_popup_window* window = score->window();
  ASSERT_TRUE(wait_for([&] { return window->IsShown(); }));
  // Opening sends "tvkwindow open Score" first and then the popup's own command, both through the
  // server-defined entry with echo 0.
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"tvkwindow open Score", 0, entry::server_defined},
                                                   {"score", 0, entry::server_defined}}));
  EXPECT_TRUE(manager->menu_entries()[0].open);

  // The server diverts its answer into the window.
  output_display* display = manager->find_window_display("Score");
  ASSERT_NE(display, nullptr);
  display->suspend_updates();
  display->clear_all();
  display->write_ansi("Level 1 adventurer\n");
  display->refresh_display();
  display->resume_updates();
  // The text written to the diverted display is read back from the popup window's own display
  // model, without the newline.
  EXPECT_EQ(window->display()->model().line_text(0), "Level 1 adventurer");
  EXPECT_EQ(window->GetClientSize(), window->display()->GetSize());

  window->Move(130, 140);
  // The window manager applies a move later, so the test waits. On failure it prints the position
  // actually reached.
  ASSERT_TRUE(wait_for([&] { return window->GetPosition() == wxPoint(130, 140); }))
      << window->GetPosition().x << "," << window->GetPosition().y;
  services->sent.clear();
  score->toggle_state();
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"tvkwindow close Score", 0, entry::server_defined}}));

  // Disconnect: positions are stored; the next session's definition puts the window back.
  manager->destroy_all();
  EXPECT_EQ(manager->find_window_display("Score"), nullptr);
  popup_geometry stored = services->config().find_popup_geometry("Score");
  EXPECT_EQ(stored.x, 130);
  EXPECT_EQ(stored.y, 140);
  pump();
  manager->create_window(popup("Score", "Character Score", "score", ""));
  score = manager->find_button("Score");
  score->toggle_state();
  // The recreated popup reopens at the stored position and with the stored client size.
  ASSERT_TRUE(wait_for([&] { return score->window()->GetPosition() == wxPoint(130, 140); }));
  EXPECT_EQ(score->window()->GetClientSize(), wxSize(stored.width, stored.height));

  // The close box hides the window and tells the server once. (The toolkit marks a window shown
  // again when its map arrives late, so the close waits for the window to be on the screen.)
  ASSERT_TRUE(wait_for([] { return xdotool("search --onlyvisible --name '^Character Score$'"); }));
  services->sent.clear();
  score->window()->Close();
  pump();
  EXPECT_FALSE(score->window()->IsShown());
  // Close acts like the close box: one close line is sent and the button returns to its normal
  // state.
  EXPECT_EQ(services->sent, (std::vector<sent_line>{{"tvkwindow close Score", 0, entry::server_defined}}));
  EXPECT_EQ(score->state(), krel_image_button::state_normal);

  // Control-digit order: the button list first, then the menu-only popups.
  manager->create_window(popup("Journal", "Journal", "", "nowrap menuonly"));
  services->sent.clear();
  // Numbering starts at 1: Score, which has a button, is 1 and the menu-only Journal is 2.
  // Journal's empty command is still sent after its open line.
  manager->toggle_window(2);
  ASSERT_EQ(services->sent.size(), 2u);
  EXPECT_EQ(services->sent.front(), (sent_line{"tvkwindow open Journal", 0, entry::server_defined}));
  EXPECT_EQ(services->sent.back(), (sent_line{"", 0, entry::server_defined})) << "an empty open command is passed on";
  // Past the last popup, toggle_window sends nothing.
  manager->toggle_window(7);  // no such popup
  EXPECT_EQ(services->sent.size(), 2u);
  manager->destroy_all();
  pump();
}

// A stored position of 9000, 9000 is replaced by 48, 48, while the stored client size of 200 by
// 100 is kept.
TEST_F(panels, a_saved_position_off_the_screen_comes_back_to_48) {
  popup_geometry far;
  far.name = "Who";
  far.x = 9000;
  far.y = 9000;
  far.width = 200;
  far.height = 100;
  services->config().record_popup_geometry(far);
  krel_popup_manager manager(frame, *services);
  manager.create_window(popup("Who", "Who Is Playing", "who", "noscroll"));
  krel_popup_button* who = manager.find_button("Who");
  who->toggle_state();
  ASSERT_TRUE(wait_for([&] { return who->window()->GetPosition() == wxPoint(48, 48); }));
  EXPECT_EQ(who->window()->GetClientSize(), wxSize(200, 100));
  manager.destroy_all();
  pump();
}

TEST_F(panels, channel_messages_reach_their_tab_and_all_and_mark_the_other_tab) {
  krel_channel_window channels(frame, *services);
  channels.set_rect(0, 0, 690, 200);
  channels.set_shown(true);
  pump();
  // The placeholder stands in the tab row until the first channel message arrives.
  EXPECT_TRUE(channels.placeholder_button()->IsShown());
  // The message goes to the gossip tab and to "(all)". The rendered line keeps the text and drops
  // the tilde colour codes.
  channels.write_channel_message("gossip", "~C[gossip] ~YAuditor~W: Has anyone seen my cat?~O");
  channels.refresh_written_displays();
  pump();
  EXPECT_FALSE(channels.placeholder_button()->IsShown());
  tavik_ansi_window* all = channels.display("(all)");
  tavik_ansi_window* gossip = channels.display("gossip");
  ASSERT_TRUE(all && gossip);
  EXPECT_TRUE(all->IsShown());
  // "(all)" stays current. A new tab behind it gets state 1, marked unread.
  EXPECT_FALSE(gossip->IsShown());
  auto last_line = [](tavik_ansi_window* d) {
    const krel_textctrl_model& m = d->model();
    return m.line_text(static_cast<int>(m.render_line_count()) - 1);
  };
  EXPECT_EQ(last_line(all), "[gossip] Auditor: Has anyone seen my cat?");
  EXPECT_EQ(last_line(gossip), "[gossip] Auditor: Has anyone seen my cat?");
  EXPECT_EQ(channels.tab("(all)")->state(), 0);
  EXPECT_EQ(channels.tab("gossip")->state(), 1) << "marked unread";
  EXPECT_EQ(channels.current_display(), all);

  click_on(channels.tab("gossip"));
  ASSERT_TRUE(wait_for([&] { return gossip->IsShown(); }));
  EXPECT_EQ(channels.tab("gossip")->state(), 0);
  // After the click the gossip tab's mark is cleared and "(all)" takes state 2.
  EXPECT_EQ(channels.tab("(all)")->state(), 2);
  EXPECT_FALSE(all->IsShown());
  // The selected tab opens into its display: the top frame is cleared under it only.
  const krel_bitmap& drawn = gossip->render_now();
  // Converts the tab's left edge into the display's coordinates and adds 10, giving a pixel in row
  // 0 under the selected tab. That pixel must be black; one 40 pixels from the right edge must not
  // be.
  int under_tab = channels.tab("gossip")->GetPosition().x - gossip->GetPosition().x + 10;
  EXPECT_EQ(drawn.rgb_at(under_tab, 0), krel_rgb(0, 0, 0));
  EXPECT_NE(drawn.rgb_at(gossip->GetSize().GetWidth() - 40, 0), krel_rgb(0, 0, 0));

  // Clearing the channels removes every tab and brings the placeholder back.
  channels.clear_channels();
  pump();
  EXPECT_TRUE(channels.placeholder_button()->IsShown());
  EXPECT_EQ(channels.tab("gossip"), nullptr);
}


// A Control key as the command line hands it on (letters upper case), or a keypad key.
key_press control_key(char character, bool shift) {
  // Builds a Control key press carrying a character.
  key_press p;
  p.key = input_key::character;
  p.character = character;
  p.control = true;
  p.shift = shift;
  return p;
}
// Keypad keys are always built with Control and Shift held.
key_press control_keypad(input_key key) {
  key_press p;
  p.key = key;
  p.control = true;
  p.shift = true;
  return p;
}

// The Control keys that switch the parts' own settings, pressed through the window's shortcut
// table: each row sets the setting (or keeps what the row before left), presses and reads it back.
TEST_F(panels, the_parts_control_keys_switch_and_step_their_settings) {
  // Six parts share one services object and one event hub. Each part is created with the services
  // and then attached to the hub, which is where the parts register their keys and subscriptions.
  std::vector<std::unique_ptr<main_window_part>> parts;
  parts.push_back(make_channel_window_part());
  parts.push_back(make_popups_part());
  parts.push_back(make_automap_part());
  parts.push_back(make_group_display_part());
  parts.push_back(make_status_display_part());
  parts.push_back(make_fkey_buttons_part());
  event_hub events;
  for (auto& part : parts) {
    part->create(*services);
    part->attach(events);
  }
  TConfig& config = services->config();
  // The zoom rows are written relative to the fresh config's zoom of 9. Zoom steps by 2 and stops
  // at 5, four below the start.
  const int start_zoom = config.get(map_zoom_element);
  ASSERT_EQ(start_zoom, 9);
  const struct {
    const char* what;
    key_press key;
    const char* element;
    std::optional<int> before;  // none: as the row before left it
    int after;
  } rows[] = {
      {"Ctrl+Shift+= taller", control_key('=', true), channel_window_height_element, 40, 45},
      {"Ctrl+Shift++ taller", control_key('+', true), channel_window_height_element, 40, 45},
      {"keypad + taller", control_keypad(input_key::keypad_plus), channel_window_height_element, 40, 45},
      {"taller up to 80", control_key('=', true), channel_window_height_element, 78, 80},
      {"no taller than 80", control_key('+', true), channel_window_height_element, 80, 80},
      {"Ctrl+Shift+- shorter", control_key('-', true), channel_window_height_element, 40, 35},
      {"Ctrl+Shift+_ shorter", control_key('_', true), channel_window_height_element, 40, 35},
      {"keypad - shorter", control_keypad(input_key::keypad_minus), channel_window_height_element, 40, 35},
      {"shorter down to 10", control_key('-', true), channel_window_height_element, 12, 10},
      {"no shorter than 10", control_key('_', true), channel_window_height_element, 10, 10},
      {"Ctrl+] zooms in", control_key(']', false), map_zoom_element, std::nullopt, start_zoom + 2},
      {"Ctrl+[ zooms out", control_key('[', false), map_zoom_element, std::nullopt, start_zoom},
      {"Ctrl+[ again", control_key('[', false), map_zoom_element, std::nullopt, start_zoom - 2},
      {"Ctrl+[ at the smallest", control_key('[', false), map_zoom_element, std::nullopt, start_zoom - 4},
      {"Ctrl+[ stays at the smallest", control_key('[', false), map_zoom_element, std::nullopt, start_zoom - 4},
      {"Ctrl+Shift+1 shows the map", control_key('1', true), map_shown_element, 0, 1},
      {"Ctrl+Shift+1 hides the map", control_key('1', true), map_shown_element, std::nullopt, 0},
      {"Ctrl+M shows the map", control_key('M', false), map_shown_element, 0, 1},
      {"Ctrl+Shift+M hides the map", control_key('M', true), map_shown_element, std::nullopt, 0},
      {"Ctrl+Shift+2 vertical group", control_key('2', true), group_style_element, 0, 1},
      {"Ctrl+Shift+2 horizontal off", control_key('2', true), group_style_element, 2, 0},
      {"Ctrl+Shift+3 hp bars", control_key('3', true), health_bars_element, 0, 1},
      {"Ctrl+Shift+3 hp bars off", control_key('3', true), health_bars_element, std::nullopt, 0},
      {"Ctrl+Shift+4 enemy bar", control_key('4', true), enemy_bar_element, 0, 1},
      {"Ctrl+Shift+5 exp bar", control_key('5', true), exp_bar_element, 1, 0},
      {"Ctrl+P hp bars", control_key('P', false), health_bars_element, 0, 1},
      {"Ctrl+Shift+P hp bars", control_key('P', true), health_bars_element, std::nullopt, 0},
      {"Ctrl+Shift+7 function keys", control_key('7', true), fkey_buttons_shown_element, 0, 1},
      {"Ctrl+Shift+8 popup buttons", control_key('8', true), popup_buttons_shown_element, 1, 0},
  };
  // SCOPED_TRACE labels each failure with its row. run returns true only when some part claimed
  // the key. Height steps by 5 and is clamped to 10 through 80, so 78 becomes 80 and 12 becomes
  // 10.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.before) config.set(row.element, *row.before);
    EXPECT_TRUE(services->keys.run(row.key));
    EXPECT_EQ(config.get(row.element), row.after);
  }
  // Shift digits nobody claims pass on to the command line.
  EXPECT_FALSE(services->keys.run(control_key('6', true)));
  EXPECT_FALSE(services->keys.run(control_key('0', true)));

  // Control and a digit open the popup of that button number, only while playing; 0 is the tenth.
  events.publish(popup_window_event{popup("Score", "Character Score", "score", "")});
  services->sent.clear();
  services->state = play_state::disconnected;
  // The key is still claimed while disconnected, but nothing is sent.
  EXPECT_TRUE(services->keys.run(control_key('1', false)));
  EXPECT_TRUE(services->sent.empty());
  services->state = play_state::playing;
  // Control-0 and Control-9 are claimed even though no tenth or ninth popup exists.
  EXPECT_TRUE(services->keys.run(control_key('0', false)));
  EXPECT_TRUE(services->keys.run(control_key('9', false)));
  EXPECT_TRUE(services->sent.empty()) << "no ninth or tenth popup";
  EXPECT_TRUE(services->keys.run(control_key('1', false)));
  ASSERT_FALSE(services->sent.empty());
  EXPECT_EQ(services->sent.front(), (sent_line{"tvkwindow open Score", 0, entry::server_defined}));

  // Released parts give their keys back.
  events.publish(popup_windows_closed_event{});
  for (auto& part : parts) {
    part->detach();
    part->release();
  }
  // Once released, neither a setting key nor a popup digit is claimed any more.
  EXPECT_FALSE(services->keys.run(control_key('=', true)));
  EXPECT_FALSE(services->keys.run(control_key('1', false)));
  // The windows go before the parts that serve them, as in the main window: the map's windows
  // call back into their part while they live.
  frame->DestroyChildren();
  parts.clear();
  pump();
}

}  // namespace

// Only googletest starts here. The wxWidgets app is built by the fixture's SetUpTestSuite.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
