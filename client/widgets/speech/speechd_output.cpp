#include "client/widgets/speech/speechd_output.h"

#include <libspeechd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>


struct speechd_output::shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> texts;
  bool cancel = false;
  bool stop = false;
  bool connected = false;
  bool failed = false;
  bool failure_taken = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::string failure;
};

speechd_output::speechd_output() : shared_(std::make_shared<shared>()) {
  // Detached: at exit the thread may still wait for a daemon that never answers, and the game
  // does not wait for it. It holds its own reference to what it shares with this object.
  std::thread(run, shared_).detach();
}

speechd_output::~speechd_output() {
  std::lock_guard lock(shared_->mutex);
  shared_->stop = true;
  shared_->wake.notify_all();
}

void speechd_output::say(std::string_view text) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failed) return;
  shared_->texts.emplace_back(text);
  shared_->wake.notify_all();
}

void speechd_output::cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->texts.clear();
  shared_->cancel = true;
  shared_->wake.notify_all();
}

std::optional<std::string> speechd_output::take_failure() {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->connected && !shared_->failed &&
      std::chrono::steady_clock::now() - shared_->started > std::chrono::milliseconds(connect_timeout_ms)) {
    shared_->failed = true;
    shared_->failure = "speech-dispatcher did not answer";
    shared_->texts.clear();
  }
  if (!shared_->failed || shared_->failure_taken) return std::nullopt;
  shared_->failure_taken = true;
  return shared_->failure;
}

void speechd_output::run(std::shared_ptr<shared> s) {
  char* error = nullptr;
  SPDConnection* connection = spd_open2("brindlemark", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!connection) {
    std::lock_guard lock(s->mutex);
    s->failed = true;
    std::string reason = error ? error : "";
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
    s->failure = "could not connect to speech-dispatcher";
    if (!reason.empty()) s->failure += " (" + reason + ")";
    s->texts.clear();
    std::free(error);
    return;
  }
  std::free(error);
  std::unique_lock lock(s->mutex);
  if (s->failed) {
    // Too late: the game has gone on without speech.
    lock.unlock();
    spd_close(connection);
    return;
  }
  s->connected = true;
  for (;;) {
    s->wake.wait(lock, [&] { return s->stop || s->cancel || !s->texts.empty(); });
    if (s->stop) break;
    if (s->cancel) {
      s->cancel = false;
      lock.unlock();
      spd_cancel(connection);
      lock.lock();
      continue;
    }
    std::string text = std::move(s->texts.front());
    s->texts.pop_front();
    lock.unlock();
    // Message priority keeps every text in order; text priority would let the daemon drop the
    // waiting lines of a room description for the newest one.
    const bool refused = spd_say(connection, SPD_MESSAGE, text.c_str()) < 0;
    lock.lock();
    if (refused) {
      // The daemon went away: the player hears of it once, and the game goes on without speech.
      s->failed = true;
      s->failure = "speech-dispatcher stopped answering";
      s->texts.clear();
      break;
    }
  }
  lock.unlock();
  spd_close(connection);
}
