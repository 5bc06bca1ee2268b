// speechd_output: speech through speech-dispatcher, the daemon the desktop's screen reader uses,
// so the player's own voice, rate and language apply. The connection lives on a thread of its
// own: a daemon that is missing, slow to start or hung never holds up the game. What the game
// asks for waits in a queue for that thread; cancel drops what is still waiting there too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/widgets/speech/speech_output.h"

class speechd_output : public speech_output {
 public:
  // Starts connecting at once (SPEECHD_ADDRESS, or the user's default daemon, which
  // speech-dispatcher may start itself).
  speechd_output();
  ~speechd_output() override;
  speechd_output(const speechd_output&) = delete;
  speechd_output& operator=(const speechd_output&) = delete;

  void say(std::string_view text) override;
  void cancel() override;

  // A daemon that has not answered by then counts as missing (one that is hung, or a spawn that
  // never returns); if it answers later, it is let go.
  static constexpr int connect_timeout_ms = 15000;

  // Why there is no speech, once: set when connecting failed or timed out, empty ever after.
  std::optional<std::string> take_failure();

 private:
  struct shared;
  // The connection's thread: connects, then says and cancels what the queue asks until stopped.
  static void run(std::shared_ptr<shared> s);
  std::shared_ptr<shared> shared_;
};
