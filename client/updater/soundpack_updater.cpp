// Configuration, the thread and the locked run of the soundpack updater.
#include "client/updater/soundpack_updater.h"

#include <dirent.h>

#include <chrono>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/threads.h"

int krel_soundpack_updater::set_local_soundpack_path(const char* path) {
  if (running_) {
    if (debug_level >= 1) {
      log_printf("Error in krel_soundpack_updater::set_local_soundpack_path(), cannot change config while updater is running.\n");
    }
    return 0;
  }
  if (!path) {
    if (debug_level >= 1) log_printf("Error in krel_soundpack_updater::set_local_soundpack_path(), null path.\n");
    return 0;
  }
  destination_ = path;
  // Ends the folder with a slash, so path_of joins names directly. For example, "cfg/soundpack"
  // becomes "cfg/soundpack/" and the lock file becomes "cfg/soundpack/download.lck".
  if (destination_.empty() || destination_.back() != '/') destination_ += '/';
  return 1;
}

int krel_soundpack_updater::set_remote_host_parameters(const char* host, const char* root, const char* list) {
  const char* refusal = nullptr;
  if (running_) {
    refusal = "Error in krel_soundpack_updater::set_remote_host_parameters(), cannot change config while updater is running.\n";
  } else if (!host) {
    refusal = "Error in krel_soundpack_updater::set_remote_host_parameters(), null hostname.\n";
  } else if (!root) {
    refusal = "Error in krel_soundpack_updater::set_remote_host_parameters(), null path.\n";
  } else if (!list) {
    refusal = "Error in krel_soundpack_updater::set_remote_host_parameters(), null manifest filename.\n";
  }
  if (refusal) {
    if (debug_level >= 1) log_printf("%s", refusal);
    return 0;
  }
  host_ = host;
  root_ = root;
  // Makes the remote root absolute: "soundpack" becomes "/soundpack".
  if (root_.empty() || root_[0] != '/') root_.insert(root_.begin(), '/');
  list_name_ = list;
  return 1;
}

int krel_soundpack_updater::set_remote_port(int port) {
  // Refused while running, and outside the TCP port range 1 to 65535.
  if (running_ || port < 1 || port > 65535) return 0;
  port_ = port;
  return 1;
}

void krel_soundpack_updater::set_intervals(int first_delay_ms, int retry_seconds, int success_seconds) {
  first_delay_ms_ = first_delay_ms;
  retry_interval_s_ = retry_seconds;
  success_interval_s_ = success_seconds;
}

void krel_soundpack_updater::set_transfer_limits(int64_t base_ms, int64_t min_bytes_per_second) {
  transfer_base_ms_ = base_ms;
  // A rate of zero or less becomes 1 byte per second, so the per-file allowance of size divided by
  // rate stays defined.
  transfer_min_rate_ = min_bytes_per_second > 0 ? min_bytes_per_second : 1;
}

int krel_soundpack_updater::start() {
  if (running_) {
    if (debug_level >= 1) log_printf("Error in krel_soundpack_updater::start(), this updater is already running.\n");
    return 0;
  }
  // Set before the thread launches so the setters refuse changes from then on, and cleared again
  // when the launch fails.
  running_ = true;
  if (!launch_thread("soundpack updater", &krel_soundpack_updater::thread_main, this)) {
    running_ = false;
    if (debug_level >= 1) log_printf("Error in krel_soundpack::start(), unable to create downloader thread.\n");
    return 0;
  }
  return 1;
}

void krel_updater_stop_signal::request_stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

bool krel_updater_stop_signal::stop_requested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stop_;
}

bool krel_updater_stop_signal::sleep_unless_stopped(int64_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested first, so a stop requested earlier returns at once. A negative time is
  // treated as zero.
  changed_.wait_for(lock, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0), [this] { return stop_; });
  return !stop_;
}

void krel_updater_stop_signal::mark_finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool krel_updater_stop_signal::wait_finished(int wait_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns the predicate's value, so a timeout with finished_ still false gives false.
  return changed_.wait_for(lock, std::chrono::milliseconds(wait_ms > 0 ? wait_ms : 0), [this] { return finished_; });
}

void krel_soundpack_updater::thread_main(void* argument) {
  auto* updater = static_cast<krel_soundpack_updater*>(argument);
  // Copies the shared pointer before the updater is deleted, because stop_signal_ is a member of
  // the object freed below.
  std::shared_ptr<krel_updater_stop_signal> signal = updater->stop_signal_;
  updater->thread_body();
  delete updater;
  // Marked only after the delete, so a waiter that sees finished knows the updater is gone.
  signal->mark_finished();
}

void krel_soundpack_updater::thread_body() {
  if (!stop_signal_->sleep_unless_stopped(first_delay_ms_)) {
    if (debug_level >= 3) log_printf("Soundpack updater destruct requested.\n");
    return;
  }
  while (true) {
    int sleep_seconds_next = retry_interval_s_;
    if (locked_update() == run_outcome::success) sleep_seconds_next = success_interval_s_;
    // Widened to 64 bits before multiplying: a configured 3000000 seconds times 1000 would
    // overflow int.
    if (!stop_signal_->sleep_unless_stopped(int64_t{sleep_seconds_next} * 1000)) {
      if (debug_level >= 3) log_printf("Soundpack updater destruct requested.\n");
      return;
    }
  }
}

krel_soundpack_updater::run_outcome krel_soundpack_updater::locked_update() {
  if (!krel_create_and_check_writeable_directory(destination_.c_str(), 0700, nullptr)) {
    if (debug_level >= 1) log_printf("Unable to create soundpack directory '%s'.\n", destination_.c_str());
    return run_outcome::no_folder;
  }
  // Another client holding the lock makes this run return locked_out without touching the folder.
  krel_lock_handle lock = take_lock_file(path_of(lock_file_name).c_str());
  if (lock == krel_invalid_lock_handle) {
    if (debug_level >= 2) log_printf("Soundpack update already in progress, doing nothing.\n");
    return run_outcome::locked_out;
  }
  remove_leftovers();
  run_outcome outcome = run_outcome::failed;
  if (filesystem_updater()) {
    if (debug_level >= 3) log_printf("Soundpack update success, sleeping %d seconds.\n", success_interval_s_);
    outcome = run_outcome::success;
  } else if (debug_level >= 1) {
    log_printf("Soundpack update failed?  Trying again in ten minutes.\n");
  }
  release_lock_file(lock);
  return outcome;
}

void krel_soundpack_updater::remove_leftovers() {
  // Only under the folder's lock: another client's run may be writing these right now otherwise.
  if (krel_remove(path_of(temp_file_name).c_str()) && debug_level >= 3) {
    log_printf("Removed a partial download left by an earlier run.\n");
  }
  // The manifest is saved through "update_manifest.lst.<process>.tmp"; one that is still there
  // belongs to a run that never finished its save.
  DIR* folder = opendir(destination_.c_str());
  if (!folder) return;
  std::string prefix = std::string(manifest_file_name) + ".";
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    // Example: "update_manifest.lst.1234.tmp" has the 20-character prefix, ends in ".tmp" and
    // holds only digits between them, so it is removed. "update_manifest.lst..tmp" is too short,
    // and "update_manifest.lst.12a.tmp" has a non-digit, so neither is removed.
    if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == name.size() - 4) {
      krel_remove(path_of(name.c_str()).c_str());
    }
  }
  closedir(folder);
}

int stop_soundpack_updater(const std::shared_ptr<krel_updater_stop_signal>& signal, int wait_ms) {
  // A null signal means no thread was started, so nothing remains running.
  if (!signal) return 1;
  signal->request_stop();
  if (signal->wait_finished(wait_ms)) return 1;
  if (debug_level >= 1) log_printf("Soundpack updater still busy at exit, leaving it.\n");
  return 0;
}

std::shared_ptr<krel_updater_stop_signal> start_soundpack_updater(const char* config_directory, const char* web_host,
                                                                  int web_port) {
  // A null config directory gives the relative folder "soundpack".
  std::string folder = config_directory ? std::string(config_directory) + "/soundpack" : std::string("soundpack");
  // Allocated with new because a started thread deletes it when it ends.
  auto* updater = new krel_soundpack_updater();
  if (!updater->set_local_soundpack_path(folder.c_str()) ||
      !updater->set_remote_host_parameters(web_host, krel_soundpack_updater::remote_root,
                                           krel_soundpack_updater::remote_list_name) ||
      !updater->set_remote_port(web_port)) {
    // Before start() the caller owns the updater, so every refusal frees it here.
    delete updater;
    return nullptr;
  }
  std::shared_ptr<krel_updater_stop_signal> signal = updater->stop_signal();
  if (!updater->start()) {
    delete updater;
    return nullptr;
  }
  // Only the signal is returned; the updater itself may be freed by its thread at any time.
  return signal;
}
