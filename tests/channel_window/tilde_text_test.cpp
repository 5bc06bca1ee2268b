// Channel messages in the main window: the tilde text translated to ANSI must reach the same
// colours and the same characters as the tilde text read by a channel tab's interpreter.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "client/dispatch/tilde_text.h"
#include "client/display/ansi_interpreter.h"

namespace {

struct shown_run {
  std::string text;
  int flags, code;
  bool operator==(const shown_run&) const = default;
};

std::vector<shown_run> shown(const std::string& bytes, bool tilde) {
  static auto font = make_block_font(7, 12);
  krel_textctrl_model control;
  control.set_font(font.get());
  control.set_client_size(400, 200);
  krel_ansi_interpreter display(control);
  if (tilde) display.xdisplay_tilde_text(bytes.data(), static_cast<int>(bytes.size()));
  else display.xdisplay_ansi_text(bytes.data(), static_cast<int>(bytes.size()));
  display.commit_pending_text();
  std::vector<shown_run> runs;
  display.for_each_recorded([&](const char* text, int length, krel_rgb, int flags, int code) {
    std::string piece(text, size_t(length));
    if (!runs.empty() && runs.back().flags == flags && runs.back().code == code) runs.back().text += piece;
    else runs.push_back({piece, flags, code});
  });
  return runs;
}

TEST(ChannelTildeText, TranslatedTextShowsLikeTildeText) {
  const std::string cases[] = {
      "~C[gossip] ~YAuditor~W: Has anyone seen my cat near the ~Gorchard~W?~O\n",
      "~R, Hello, ~~, World, ~x\n",
      "~Hbright ~Fdim ~Bblue ~Ppurple ~Ooff\n",
      "an \x1b[31mescape is dropped\n",
      "8-bit \xe9 and a tab\there\n",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(shown(tilde_text_to_ansi(c), false), shown(c, true));
  }
}

TEST(ChannelTildeText, CodesBecomeEscapesAndNothingElseChanges) {
  EXPECT_EQ(tilde_text_to_ansi("~C[gossip] ~YAuditor~W: hi~O"),
            "\x1b[36m[gossip] \x1b[33mAuditor\x1b[37m: hi\x1b[0m");
  EXPECT_EQ(tilde_text_to_ansi("~~ ~2Bob~7"), "~ ~2Bob~7");
  EXPECT_EQ(tilde_text_to_ansi(""), "");
  // A tab holds a final tilde until the next message's first byte; the main window shows it at once.
  EXPECT_EQ(tilde_text_to_ansi("ends in a tilde~"), "ends in a tilde~");
}

TEST(ChannelTildeText, WordsAloneForWhatDrawsNoColours) {
  const std::pair<const char*, const char*> cases[] = {
      {"~C[gossip] ~YAuditor~W: a ~~tilde~O", "[gossip] Auditor: a ~tilde"},
      {"~~~~", "~~"},
      {"no codes", "no codes"},
      {"ends in a tilde~", "ends in a tilde"},
      {"", ""},
  };
  for (const auto& [tilde, words] : cases) EXPECT_EQ(without_tilde_codes(tilde), words) << tilde;
}

}  // namespace
