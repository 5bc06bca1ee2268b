// The screen-reader mirror without a display: the edits reproduce the model's text in a plain
// string the way the text control applies them, so the control's content can be checked here.
#include <gtest/gtest.h>

#include <string>

#include "client/events/event_hub.h"
#include "client/events/events.h"
#include "client/widgets/screen_reader/mirror_feed.h"
#include "client/widgets/screen_reader/mirror_text.h"

namespace {

// A text control stand-in: positions are characters, as in the control.
struct fake_control {
  // Held as UTF-32, so an index is a character position, as the edits' positions are.
  std::u32string text;

  // The lead byte sets the length: 1 below 0x80, 2 below 0xE0, 3 below 0xF0, otherwise 4. The lead
  // keeps its low bits through 0x3F >> (length - 1), which gives masks 0x1F, 0x0F and 0x07, and
  // each continuation byte adds 6 bits. For example, lead 0xC3 with continuation 0xA9 gives (0x03
  // << 6) | 0x29 = 0xE9. The input is expected to be valid UTF-8, as the model's cleaned text is.
  static std::u32string decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
      const unsigned char c = static_cast<unsigned char>(utf8[i]);
      const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
      for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      out += code;
      i += length;
    }
    return out;
  }

  // The order is: cut the tail (a negative cut_tail_from means no cut), then append, then cut the
  // head. A prompt can be replaced in place and old lines dropped in one edit. A failed ASSERT
  // returns from apply and fails the test.
  void apply(const mirror_edit& edit) {
    if (edit.cut_tail_from >= 0) {
      ASSERT_LE(static_cast<size_t>(edit.cut_tail_from), text.size());
      text.erase(static_cast<size_t>(edit.cut_tail_from));
    }
    text += decode(edit.append);
    ASSERT_LE(static_cast<size_t>(edit.cut_head), text.size());
    text.erase(0, static_cast<size_t>(edit.cut_head));
  }
};

// Sends each model change's edit to the control, so expect can compare the model's text with what
// the control would show.
struct mirror_fixture {
  mirror_text model;
  fake_control control;
  void server(std::string_view line) { control.apply(model.add_server_line(line)); }
  void prompt(std::string_view text) { control.apply(model.show_prompt(text)); }
  void own(std::string_view line) { control.apply(model.add_own_line(line)); }
  void expect(const std::string& text) {
    EXPECT_EQ(model.text(), text);
    EXPECT_EQ(control.text, fake_control::decode(text)) << "the control's text differs from the model's";
  }
};

TEST(MirrorText, KeepsTheLastTwoThousandLinesAndTheControlInStep) {
  mirror_fixture m;
  for (int i = 0; i < 2500; ++i) m.server("line " + std::to_string(i) + " \xC3\xA9");
  EXPECT_EQ(m.model.line_count(), mirror_text::max_lines);
  std::string expected;
  // i > 500 keeps a newline from appearing before the first kept line.
  for (int i = 500; i < 2500; ++i) expected += (i > 500 ? "\n" : "") + ("line " + std::to_string(i) + " \xC3\xA9");
  m.expect(expected);
  // At the cap an open prompt replaced in place takes no line of its own.
  m.prompt("HP 10>");
  m.prompt("HP 10> fighting");
  EXPECT_EQ(m.model.line_count(), mirror_text::max_lines);
  EXPECT_EQ(m.model.text().substr(m.model.text().rfind('\n') + 1), "HP 10> fighting");
}

TEST(MirrorText, PromptsGrowInPlaceAndTheLineThatCompletesOneReplacesIt) {
  struct step {
    char kind;  // s server line, p prompt, o own line
    const char* text;
  };
  struct case_ {
    const char* name;
    std::vector<step> steps;
    const char* expected;
  };
  // In each case the steps are applied in order to a fresh model, and the full text is then
  // compared. The same check also runs on the control.
  const case_ cases[] = {
      {"completed by the server", {{'s', "Welcome"}, {'p', "HP 10> "}, {'s', "HP 10> You rest."}},
       "Welcome\nHP 10> You rest."},
      {"grown then completed", {{'p', "Na"}, {'p', "Name: "}, {'s', "Name: Aldric"}}, "Name: Aldric"},
      {"a line that does not continue it", {{'p', "> "}, {'s', "A bell rings."}}, "> \nA bell rings."},
      {"an echo ends it, its completion is not shown twice",
       {{'p', "HP 10> "}, {'o', ">look<"}, {'s', "HP 10> "}, {'s', "A room."}}, "HP 10> \n>look<\nA room."},
      {"after an echo only the new part of the line",
       {{'p', "HP 10> "}, {'o', ">look<"}, {'s', "HP 10> A room."}}, "HP 10> \n>look<\nA room."},
      {"a new prompt forgets the closed one",
       {{'p', "> "}, {'o', ">n<"}, {'p', "> "}, {'s', "> "}}, "> \n>n<\n> "},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.name);
    mirror_fixture m;
    for (const step& s : c.steps) {
      if (s.kind == 's') m.server(s.text);
      else if (s.kind == 'p') m.prompt(s.text);
      else m.own(s.text);
    }
    m.expect(c.expected);
  }
}

TEST(MirrorText, TheControlGetsValidTextWithoutControlCharacters) {
  const struct {
    std::string raw;
    std::string clean;
  } cases[] = {
      {"plain\r", "plain"},
      {"tab\there\a\x1b[0m", "tab\there[0m"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"latin1 caf\xE9!", "latin1 caf\xEF\xBF\xBD!"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"emoji \xF0\x9F\x98\x80", "emoji \xF0\x9F\x98\x80"},
      {std::string("nul\0in", 6), "nulin"},
  };
  for (const auto& c : cases) EXPECT_EQ(mirror_text::clean(c.raw), c.clean) << c.raw;
  // Character positions stay right around replaced bytes and four-byte characters.
  mirror_fixture m;
  // A four-byte character, followed by one invalid byte that is replaced by a three-byte
  // character. The control's character positions must still line up when the prompt is later
  // completed in place.
  m.server("\xF0\x9F\x98\x80 caf\xE9");
  m.prompt("\xE2\x82\xAC> ");
  m.server("\xE2\x82\xAC> ok");
  m.expect("\xF0\x9F\x98\x80 caf\xEF\xBF\xBD\n\xE2\x82\xAC> ok");
}

TEST(MirrorFeed, MirrorsWhatTheMainOutputShowsButNotGaggedLinesOrHiddenInput) {
  event_hub events;
  fake_control control;
  bool copies_shown = true;
  // copies_shown is captured by reference, so setting it to false affects only the messages
  // published after that point.
  mirror_feed feed([&](const mirror_edit& edit) { control.apply(edit); }, [&] { return copies_shown; });
  feed.attach(events);
  events.publish(client_notice_event{"Connecting to server..."});
  const std::string welcome = "Welcome to Brindlemark.";
  events.publish(server_line_event{welcome.c_str(), static_cast<int>(welcome.size())});
  // The true third field marks a gagged line or a hidden prompt, and neither may reach the mirror.
  // The "password" echo sent while input is hidden is left out as well.
  events.publish(server_line_event{"secret gagged", 13, true});
  events.publish(server_prompt_event{"HP 10> ", 7});
  events.publish(server_prompt_event{"hidden prompt", 13, true});
  events.publish(command_echo_event{"look"});
  events.publish(server_line_event{"HP 10> ", 7});  // the prompt's line, ended by the server
  events.publish(input_hidden_event{1});
  events.publish(command_echo_event{"password"});
  events.publish(input_hidden_event{0});
  events.publish(channel_message_event{"gossip", "~C[gossip] ~YAuditor~W: hi ~~"});
  copies_shown = false;  // a channel window that does not duplicate into the main output
  events.publish(channel_message_event{"gossip", "~C[gossip] not in the main output"});
  // The prompt's completing line appears only once. The channel message has its colour codes
  // removed, and "~~" becomes a single "~".
  EXPECT_EQ(feed.text().text(), "Connecting to server...\nWelcome to Brindlemark.\nHP 10> \n>look<\n[gossip] Auditor: hi ~");
  EXPECT_EQ(control.text, fake_control::decode(feed.text().text()));
}

}  // namespace
