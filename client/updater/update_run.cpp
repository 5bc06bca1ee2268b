// One update run: local manifest and exclude list, the remote list, and the files to fetch.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "client/updater/soundpack_updater.h"
#include "client/updater/update_names.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "http/http_downloader.h"

namespace {

// The run's own messages: level 3, one line each.
void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Does nothing below debug level 3. vsnprintf cuts longer text to fit the buffer.
void message(const char* format, ...) {
  if (debug_level < 3) return;
  char text[6000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_printf("%s\n", text);
}

// Succeeds only when the path can be opened for writing; the file is closed straight away.
bool temp_file_writeable(const std::string& path) {
  if (!krel_recursive_mkdir(path.c_str(), 0700, nullptr)) return false;
  FILE* file = krel_fopen(path.c_str(), "wb");
  if (!file) return false;
  krel_fclose(file);
  return true;
}

}  // namespace

int krel_soundpack_updater::filesystem_updater() {
  // Reset at the start so the summary line counts this run only.
  selected_count_ = success_count_ = skipped_count_ = refused_count_ = 0;
  if (!krel_create_and_check_writeable_directory(destination_.c_str(), 0700, nullptr)) {
    message("Unable to access destination directory '%s', aborting update.", destination_.c_str());
    return 0;
  }
  std::string temp = path_of(temp_file_name);
  if (!temp_file_writeable(temp)) {
    message("Unable to access temporary download file '%s', aborting update.", temp.c_str());
    return 0;
  }
  std::string manifest_path = path_of(manifest_file_name);
  // A failed load is only logged; the run goes on with whatever the manifest then holds.
  if (!manifest_.load_file(manifest_path.c_str())) {
    message("Error loading manifest file '%s', creating new.", manifest_path.c_str());
  }
  if (manifest_.size() > 100) message("Checking %d files for updates...", static_cast<int>(manifest_.size()));
  manifest_.verify_manifest(destination_);
  exclude_.load_file(path_of(exclude_file_name).c_str());
  int code = run_update();
  // The manifest is not kept between runs; the next run loads it from disk again.
  manifest_.clear();
  // Only run_ok gives 1, including the case where nothing needed updating.
  if (code != run_ok) return 0;
  if (selected_count_ > 0) message("%d/%d files successfully updated.", success_count_, selected_count_);
  return 1;
}

int krel_soundpack_updater::run_update() {
  if (destination_.empty()) {
    message("No destination path set to store downloaded files.");
    return run_no_destination;
  }
  std::string remote_path = root_ + "/" + list_name_;
  std::vector<krel_manifest_record> remote;
  // An empty list name or host counts as a failed fetch, and the || order means no request is
  // made.
  if (list_name_.empty() || host_.empty() ||
      http_fetch_remote_manifest_data(host_.c_str(), port_, remote_path.c_str(), &remote, manifest_limits_) < 0) {
    message("Error fetching update file '%s' from remote server, aborting update.", list_name_.c_str());
    return run_fetch_failed;
  }
  std::vector<krel_manifest_record> selected;
  for (const auto& record : remote) {
    // A refused record is counted and never reaches the exclude or manifest checks. It is logged
    // through printable_name because the raw name may hold control bytes.
    if (const char* why = soundpack_name_refusal(record.name)) {
      // The name came from the network and would become a path.
      ++refused_count_;
      if (debug_level >= 1) {
        log_printf("Warning in krel_soundpack_updater::run_update(), refused file name '%s' from the server: %s.\n",
                   printable_name(record.name).c_str(), why);
      }
      continue;
    }
    if (exclude_.contains(record.name)) {
      message("Skipping file '%s'.", record.name.c_str());
      ++skipped_count_;
      continue;
    }
    // Only records that the manifest reports as out of date are fetched.
    if (manifest_.needs_update(record)) selected.push_back(record);
  }
  selected_count_ = static_cast<int>(selected.size());
  // With nothing selected, no connection is opened and the temp file is not touched again.
  if (selected.empty()) return run_ok;
  if (selected.size() == 1) {
    message("One file to update.");
  } else {
    message("%d files to update.", selected_count_);
  }
  return download_selected(selected);
}

int krel_soundpack_updater::download_selected(const std::vector<krel_manifest_record>& selected) {
  std::string temp = path_of(temp_file_name);
  if (!temp_file_writeable(temp)) {
    message("Temporary file unwriteable.");
    return run_unwriteable;
  }
  // The destination is resolved once per run, and every update_one compares against that same
  // resolved base.
  char resolved[PATH_MAX];
  if (!krel_create_and_check_writeable_directory(destination_.c_str(), 0700, nullptr) ||
      !realpath(destination_.c_str(), resolved)) {
    message("Download base path appears to be unwriteable.");
    return run_unwriteable;
  }
  std::string folder_real(resolved);

  bytes_total_ = 0;
  bytes_done_ = 0;
  // Negative listed sizes add nothing: sizes 100, -1 and 50 give a total of 150.
  for (const auto& record : selected) bytes_total_ += record.size > 0 ? record.size : 0;
  int64_t last_save = now_seconds();
  bool dirty = false;

  krel_http_downloader downloader;
  if (!downloader.set_connection(host_.c_str(), port_, nullptr)) {
    message("Error fetching update file '%s' from remote server, aborting update.", list_name_.c_str());
    return run_fetch_failed;
  }
  // The static callback gets this pointer back as user data and forwards to progress().
  downloader.set_progress_callback(&krel_soundpack_updater::progress_callback);
  downloader.set_user_data(this);
  std::string manifest_path = path_of(manifest_file_name);
  for (const auto& record : selected) {
    // A stop request (the client exiting) ends the run between files; what is done is saved.
    if (stop_signal_->stop_requested()) break;
    // A failed file stays out of the manifest, so the manifest still shows it as not updated.
    if (!update_one(downloader, folder_real, record)) continue;
    manifest_.put(record);
    ++success_count_;
    dirty = true;
    // The done bytes grow only after a file is complete; progress() adds the bytes of the file in
    // flight.
    bytes_done_ += record.size;
    // Saves at most about every ten seconds. If the process dies, only files done since the last
    // save are lost from the manifest.
    if (now_seconds() - last_save > 10) {
      if (!manifest_.save_file(manifest_path.c_str())) {
        message("Error - unable to save manifest file.  Bailing out.");
        return run_manifest_unsaved;
      }
      last_save = now_seconds();
      dirty = false;
    }
  }
  // dirty is set only if a file finished after the last periodic save, so an unchanged manifest is
  // not written again.
  if (dirty && !manifest_.save_file(manifest_path.c_str())) {
    // The files are in place; the next run fetches them once more, since no list names them.
    message("Error - unable to save manifest file.  Bailing out.");
    return run_manifest_unsaved;
  }
  return run_ok;
}

bool krel_soundpack_updater::update_one(krel_http_downloader& downloader, const std::string& folder_real,
                                        const krel_manifest_record& record) {
  const std::string& name = record.name;
  std::string destination = destination_ + name;
  std::string temp = path_of(temp_file_name);
  // -1 is counted as a refusal, like a bad name: a link in the soundpack folder would lead the
  // file elsewhere.
  int folders = make_holding_folders(folder_real, destination_, name);
  if (folders < 0) {
    if (debug_level >= 1) {
      log_printf("Warning in krel_soundpack_updater::run_update(), refused file name '%s' from the server: leads out "
                 "of the soundpack folder.\n",
                 printable_name(name).c_str());
    }
    ++refused_count_;
    return false;
  }
  if (folders == 0) {
    message("Unable to update file '%s' - cannot create directory.", name.c_str());
    return false;
  }
  std::string path = root_ + (name[0] == '/' ? "" : "/") + name;
  // The body may not exceed the listed size; a negative listed size gives 0.
  downloader.set_max_body_bytes(record.size > 0 ? record.size : 0);
  // The limit is the base plus the listed size over the minimum rate, widened to int64_t before
  // the multiply. With a base of 10000 ms, a size of 500000 and a rate of 50000, the limit is
  // 10000 + 10000 = 20000 ms.
  downloader.set_time_limit_ms(transfer_base_ms_ + int64_t{record.size > 0 ? record.size : 0} * 1000 / transfer_min_rate_);
  if (!downloader.download(host_.c_str(), path.c_str(), temp.c_str())) {
    message("Unable to update file '%s' - download failed.", name.c_str());
    return false;
  }
  krel_file_info info;
  // The temp file is removed on a mismatch, so no wrong-sized file is ever renamed into place.
  if (!krel_filename_get_file_info(temp.c_str(), &info) || info.size != record.size) {
    // A file of another size than the list says is not the file the list means.
    message("Unable to update file '%s' - size differs from the list.", name.c_str());
    krel_remove(temp.c_str());
    return false;
  }
  // On the disk before it replaces the old file, and renamed over it: the sound is never missing,
  // and a crash leaves either the old file or the whole new one.
  int synced = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  // If the open fails, the file is renamed without being synced first.
  if (synced >= 0) {
    ::fsync(synced);
    ::close(synced);
  }
  // POSIX rename replaces the destination in one step; it fails, for example, when temp and
  // destination are on different filesystems.
  if (std::rename(temp.c_str(), destination.c_str()) != 0) {
    message("Unable to update file '%s' - cannot write new version.", name.c_str());
    return false;
  }
  return true;
}

// The third argument is not used; progress() needs only the bytes received for the current file.
void krel_soundpack_updater::progress_callback(void* user_data, int64_t received, int64_t) {
  static_cast<krel_soundpack_updater*>(user_data)->progress(received);
}

void krel_soundpack_updater::progress(int64_t received) {
  if (debug_level < 3) return;
  int64_t now = now_seconds();
  // Prints at most one line per second of now_seconds().
  if (now == last_progress_time_) return;
  last_progress_time_ = now;
  // A zero total divides by 1 instead. With 300 bytes done, 200 received and a total of 1000, the
  // line shows 50.0%.
  double total = bytes_total_ > 0 ? static_cast<double>(bytes_total_) : 1.0;
  log_printf("Soundpack %5.1f%% complete.\n", static_cast<double>(bytes_done_ + received) * 100.0 / total);
}
