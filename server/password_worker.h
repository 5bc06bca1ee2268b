// Password hashing away from the game loop: PBKDF2 costs tens of milliseconds a guess, so a
// crowd guessing passwords would otherwise stall every player's game. Jobs go to one worker
// thread; the loop collects the answers. Without the thread (tests, tools) a job is done at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/accounts.h"

namespace world {

enum class password_job_kind {
  hash,   // a new password: fill the account's salt and hash
  check,  // compare the password with the account's stored hash
};

struct password_job {
  uint64_t session_id = 0;
  password_job_kind kind = password_job_kind::check;
  account acct;
  std::string password;
  int iterations = 0;  // hash only
};

struct password_result {
  uint64_t session_id = 0;
  password_job_kind kind = password_job_kind::check;
  bool ok = false;  // hash: hashing worked; check: the password matched
  account acct;     // hash: the account with its new salt and hash
};

// Runs a job on the calling thread; the password is wiped afterwards.
password_result run_password_job(password_job& job);

class password_worker {
 public:
  password_worker() = default;
  ~password_worker();
  password_worker(const password_worker&) = delete;
  password_worker& operator=(const password_worker&) = delete;

  void start();
  bool running() const { return thread_.joinable(); }
  // Queued jobs beyond this are refused (0): the queue cannot be grown without bound.
  static constexpr size_t max_queued = 256;
  int submit(password_job job);
  // Finished jobs, oldest first; loop thread.
  std::vector<password_result> take_results();

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<password_job> jobs_;
  std::vector<password_result> results_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace world
