// speech_output: where the speech model's words go. The real one is speech-dispatcher
// (speechd_output); the tests record the calls.
#pragma once

#include <string_view>

class speech_output {
 public:
  virtual ~speech_output() = default;
  // Queued after what is being said.
  virtual void say(std::string_view text) = 0;
  // Stops what is being said and drops what is queued.
  virtual void cancel() = 0;
};
