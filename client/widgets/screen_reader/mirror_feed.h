// What the screen-reader mirror shows, taken from the main window's events: the server's lines and
// prompts that are not gagged, the echo of commands and channel copies while the main output shows
// them, the client's own lines about the connection, and nothing typed while the server hides the
// input (a password). Each change of the text goes to the window as an edit.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "client/events/event_hub.h"
#include "client/widgets/screen_reader/mirror_text.h"

class mirror_feed {
 public:
  using edit_sink = std::function<void(const mirror_edit&)>;
  // channel_copies_shown: whether a channel message is also written into the main output (no
  // channel window, or one that duplicates into it).
  mirror_feed(edit_sink apply, std::function<bool()> channel_copies_shown)
      : apply_(std::move(apply)), channel_copies_shown_(std::move(channel_copies_shown)) {}

  // The feed stops when it goes.
  void attach(event_hub& events);

  const mirror_text& text() const { return text_; }

 private:
  void apply(const mirror_edit& edit) {
    if (!edit.empty()) apply_(edit);
  }

  edit_sink apply_;
  std::function<bool()> channel_copies_shown_;
  mirror_text text_;
  bool input_hidden_ = false;
  std::vector<event_hub::subscription> tokens_;
};
