// krel_soundpack_updater: the "soundpack updater" thread that keeps the soundpack folder the same
// as the game web site's copy. Each run fetches the compressed list of files, compares it with the
// local manifest, downloads what is missing or changed into "tmp/update.tmp" and moves each file
// into place. A lock file keeps two clients off one folder. Runs repeat every 6 hours after a
// success and every 10 minutes after a failure; a failure never reaches beyond this thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/updater/manifest.h"
#include "client/updater/manifest_fetch.h"

class krel_http_downloader;

// What the updater thread and whoever stops it share; it outlives the updater, which the thread
// frees when it ends.
class krel_updater_stop_signal {
 public:
  void request_stop();
  bool stop_requested();
  // Sleeps up to milliseconds; false at once when a stop is (or was) requested.
  bool sleep_unless_stopped(int64_t milliseconds);
  void mark_finished();
  // Waits at most wait_ms for the thread to end; true when it has.
  bool wait_finished(int wait_ms);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool finished_ = false;
};

class krel_soundpack_updater {
 public:
  static constexpr const char* lock_file_name = "download.lck";
  static constexpr const char* manifest_file_name = "update_manifest.lst";
  static constexpr const char* exclude_file_name = "update_exclude.lst";
  static constexpr const char* temp_file_name = "tmp/update.tmp";
  static constexpr const char* remote_root = "soundpack";
  static constexpr const char* remote_list_name = "file_manifest_audio.txt.gz";

  // What one locked run came to.
  enum class run_outcome { success, failed, locked_out, no_folder };
  // run_update's result codes.
  enum run_code : int {
    run_ok = 0,
    run_no_temp_file = 1,
    run_no_destination = 2,
    run_no_manifest_name = 3,
    run_fetch_failed = 4,
    run_unwriteable = 5,
    run_manifest_unsaved = 6,
  };

  krel_soundpack_updater() = default;
  krel_soundpack_updater(const krel_soundpack_updater&) = delete;
  krel_soundpack_updater& operator=(const krel_soundpack_updater&) = delete;

  // Configuration; refused (1 accepted, 0 refused) once running.
  int set_local_soundpack_path(const char* path);
  int set_remote_host_parameters(const char* host, const char* root, const char* list);
  int set_remote_port(int port);
  // Timing and bounds, for tests and tuning: first delay in ms, retry and success intervals in s.
  void set_intervals(int first_delay_ms, int retry_seconds, int success_seconds);
  void set_manifest_limits(const krel_manifest_limits& limits) { manifest_limits_ = limits; }
  // Each file may take base_ms plus one second per min_bytes_per_second of its size.
  void set_transfer_limits(int64_t base_ms, int64_t min_bytes_per_second);

  // Starts the thread, which from then on owns this object and frees it when it ends. 1 when the
  // thread runs; on 0 the caller still owns the object.
  int start();
  // The thread ends at its next step: its sleeps wake at once, a run stops before the next file.
  void request_stop() { stop_signal_->request_stop(); }
  bool running() const { return running_; }
  // For stopping the thread after start(), when this object may already be gone.
  std::shared_ptr<krel_updater_stop_signal> stop_signal() const { return stop_signal_; }

  // One run as the thread makes it: folder check, lock, update, unlock.
  run_outcome locked_update();
  // The update run itself, without the lock. 1 on success.
  int filesystem_updater();
  int run_update();

  // Figures of the last run.
  int selected_count() const { return selected_count_; }
  int success_count() const { return success_count_; }
  int skipped_count() const { return skipped_count_; }
  int refused_count() const { return refused_count_; }
  const std::string& destination() const { return destination_; }

 private:
  static void thread_main(void* argument);
  void thread_body();
  // Removes what a run killed half-way left behind: a partial download and unsaved manifests.
  void remove_leftovers();
  int download_selected(const std::vector<krel_manifest_record>& selected);
  bool update_one(krel_http_downloader& downloader, const std::string& folder_real, const krel_manifest_record& record);
  void progress(int64_t received);
  static void progress_callback(void* user_data, int64_t received, int64_t expected);
  std::string path_of(const char* name) const { return destination_ + name; }

  std::atomic<bool> running_{false};
  std::shared_ptr<krel_updater_stop_signal> stop_signal_ = std::make_shared<krel_updater_stop_signal>();
  int64_t last_progress_time_ = 0;
  int first_delay_ms_ = 5000;
  int retry_interval_s_ = 600;
  int success_interval_s_ = 21600;
  bool verbose_ = false;
  std::string destination_;
  std::string host_;
  std::string root_;
  std::string list_name_;
  int port_ = 80;
  krel_manifest_limits manifest_limits_;
  int64_t transfer_base_ms_ = 60000;
  int64_t transfer_min_rate_ = 4096;

  mzu_file_manifest manifest_;
  mzu_exclude_list exclude_;
  int selected_count_ = 0;
  int success_count_ = 0;
  int skipped_count_ = 0;
  int refused_count_ = 0;
  int64_t bytes_total_ = 0;
  int64_t bytes_done_ = 0;
};

// The client's last boot step: an updater for "soundpack/" in config_directory (the working
// directory when null), fetching from http://web_host:web_port/soundpack/. The running thread's
// stop signal, which the caller keeps for the exit; null when no thread runs.
std::shared_ptr<krel_updater_stop_signal> start_soundpack_updater(const char* config_directory, const char* web_host,
                                                                  int web_port);
// At exit: asks the updater of that signal to stop and waits at most wait_ms for it; a thread still
// inside a transfer then is left to end with the process. 1 when no updater thread is left running.
int stop_soundpack_updater(const std::shared_ptr<krel_updater_stop_signal>& signal, int wait_ms);
