/*
 * Hashes and checks passwords on one worker thread fed by a mutex-guarded queue. submit queues a
 * job, or refuses it with 0 once max_queued jobs wait, and wakes the thread. run takes jobs oldest
 * first, does the costly work with the lock released and appends each result for the loop thread
 * to collect with take_results. Queued jobs are done only after start has been called.
 */
#include "server/password_worker.h"

#include <openssl/crypto.h>

namespace world {

password_result run_password_job(password_job& job) {
  password_result result;
  result.session_id = job.session_id;
  result.kind = job.kind;
  result.acct = job.acct;
  // A hash job fills result.acct with the new salt and hash; a check job only reads job.acct, so
  // result.acct comes back unchanged.
  if (job.kind == password_job_kind::hash)
    result.ok = set_password(result.acct, job.password, job.iterations) != 0;
  else
    result.ok = check_password(job.acct, job.password);
  // The plaintext is overwritten before the job is returned, so the caller's copy holds no
  // password afterwards.
  if (!job.password.empty()) OPENSSL_cleanse(job.password.data(), job.password.size());
  job.password.clear();
  return result;
}

password_worker::~password_worker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // run leaves as soon as stopping_ is set, so jobs still queued are never run; their passwords
  // are overwritten here instead.
  for (auto& job : jobs_)
    if (!job.password.empty()) OPENSSL_cleanse(job.password.data(), job.password.size());
}

void password_worker::start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

int password_worker::submit(password_job job) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (jobs_.size() >= max_queued) return 0;
  jobs_.push_back(std::move(job));
  wake_.notify_one();
  return 1;
}

std::vector<password_result> password_worker::take_results() {
  std::vector<password_result> out;
  std::lock_guard<std::mutex> lock(mutex_);
  out.swap(results_);
  return out;
}

void password_worker::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    password_job job = std::move(jobs_.front());
    jobs_.pop_front();
    // The lock is released during the slow hash so that submit and take_results on the loop thread
    // never wait for it.
    lock.unlock();
    password_result result = run_password_job(job);
    lock.lock();
    results_.push_back(std::move(result));
  }
}

}  // namespace world
