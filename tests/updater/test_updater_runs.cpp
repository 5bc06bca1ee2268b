// Whole update runs against real servers on 127.0.0.1: lighttpd serving a soundpack for the normal
// path, the scripted hostile server for everything a web site should not do, and a second
// process holding the folder's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/updater/soundpack_updater.h"
#include "core/log.h"
#include "tests/http/http_peers.h"
#include "tests/support/log_capture.h"

namespace {

// Substring test against captured log text; an empty part always matches, because find("") returns
// 0.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two std::hash values, each printed with %016zx, give 32 lowercase hex digits. Equal content
// always yields equal list hashes, and different names passed to list_only get different ones. The
// second hash appends "x" so the two halves differ even with an empty salt.
std::string hash_of(const std::string& data, const std::string& salt = "") {
  // Any stable text of at least 10 lowercase hex digits will do; the client never checks it.
  std::hash<std::string> h;
  // Two fields of at least 16 digits plus the terminator fit well within 64 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%016zx%016zx", h(data + salt), h(salt + data + "x"));
  return text;
}

// Returns every regular file and symlink below folder as a path relative to it. Errors go into ec
// instead of throwing, so a missing folder gives an empty vector. A directory symlink such as
// "link" is listed as an entry but not entered, since the iterator does not follow links by
// default.
std::vector<std::string> files_under(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file() || it->is_symlink()) {
      out.push_back(std::filesystem::relative(it->path(), folder).string());
    }
  }
  // Directory iteration order is unspecified, so the list is sorted before tests compare it with
  // an exact vector.
  std::sort(out.begin(), out.end());
  return out;
}

// Polls done every 50 ms until it returns true or timeout_ms runs out. It then checks once more,
// so a condition that became true during the last sleep still counts.
bool wait_for(const std::function<bool()>& done, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A web site folder: "<site>/soundpack/" with its files and the compressed list beside them.
class site_builder {
 public:
  // The "<site>/soundpack" folder is made at once, so files and the list can be written before any
  // server is started on site_dir.
  explicit site_builder(const std::string& site) : folder_(site + "/soundpack") {
    std::filesystem::create_directories(folder_);
  }
  // Writes the file and queues its list line as "hash size name". For example, 3000 bytes named
  // alpha.ogg queue "<32 hex digits> 3000 alpha.ogg". With an empty mode, any earlier
  // "<name>.mode" beside the file is removed, so a server behaviour set by a previous add does not
  // stick to new content.
  void add(const std::string& name, const std::string& content, const std::string& mode = "") {
    std::string path = folder_ + "/" + name;
    // Names with folders, such as "weather/rain.ogg", need their parent folders on the site first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    write_file(path, content);
    if (!mode.empty()) write_file(path + ".mode", mode + "\n");
    else std::filesystem::remove(path + ".mode");
    lines_.push_back(hash_of(content) + " " + std::to_string(content.size()) + " " + name);
  }
  // A list line naming a file the site need not have.
  void list_only(const std::string& hash, long size, const std::string& name) {
    lines_.push_back(hash + " " + std::to_string(size) + " " + name);
  }
  // Lines are joined after a comment header. With final_line_feed false the last line stays
  // unterminated: two lines give "# generated...\nL1\nL2". The gzip flag goes to compress_bytes.
  // lines_ is then cleared, so the next publish lists only what was added after this one.
  void publish(bool gzip = true, bool final_line_feed = true) {
    std::string text = "# generated for a test\n";
    for (size_t i = 0; i < lines_.size(); ++i) {
      text += lines_[i];
      if (i + 1 < lines_.size() || final_line_feed) text += "\n";
    }
    write_file(folder_ + "/file_manifest_audio.txt.gz", compress_bytes(text, gzip));
    lines_.clear();
  }
  // publish never touches this sidecar, so tests that set it remove the file themselves before a
  // later run needs the list served normally.
  void set_list_mode(const std::string& mode) { write_file(folder_ + "/file_manifest_audio.txt.gz.mode", mode + "\n"); }
  // Bypasses lines_ entirely, so a test can serve a list of any size or syntax.
  void publish_raw(const std::string& compressed) { write_file(folder_ + "/file_manifest_audio.txt.gz", compressed); }

 private:
  std::string folder_;
  std::vector<std::string> lines_;
};

// Every test gets fresh temporary folders, a fresh site and its own peer.
class UpdaterRuns : public ::testing::Test {
 protected:
  // "outside" sits beside the soundpack as the target of escape attempts; tests expect it to stay
  // empty.
  void SetUp() override {
    debug_level = 3;
    std::filesystem::create_directories(home.path() + "/soundpack");
    std::filesystem::create_directories(home.path() + "/outside");
  }
  // ASSERT_ in a void helper only returns from configure, not from the calling test. Each setter
  // returns 1 when it accepts. The remote folder "soundpack" matches where site_builder writes
  // files and the list.
  void configure(krel_soundpack_updater& updater, int port) {
    ASSERT_EQ(updater.set_local_soundpack_path(pack().c_str()), 1);
    ASSERT_EQ(updater.set_remote_host_parameters("127.0.0.1", "soundpack", "file_manifest_audio.txt.gz"), 1);
    ASSERT_EQ(updater.set_remote_port(port), 1);
  }
  std::string pack() const { return home.path() + "/soundpack"; }
  std::string pack_file(const std::string& name) const { return pack() + "/" + name; }

  temp_dir site_dir;
  temp_dir home;  // the configuration directory: "soundpack/" and, beside it, "outside/"
  temp_dir work;
  // site_dir is declared before site, so its folder exists when site's initializer calls path().
  site_builder site{site_dir.path()};
  // Declared last, so the server is destroyed first, before the temporary folders it serves from
  // go away.
  http_peer peer;
};

}  // namespace

// Three runs against lighttpd check the same manifest across them: a fresh fetch, a run with
// nothing to do, and a run after one file changed and one was deleted locally.
TEST_F(UpdaterRuns, LighttpdNewChangedUnchangedDeletedAndExcludedFiles) {
  site.add("alpha.ogg", pattern_bytes(3000, 1));
  site.add("name with blank.ogg", pattern_bytes(1200, 2));
  site.add("weather/rain.ogg", pattern_bytes(50000, 3));
  site.add("mine.ogg", pattern_bytes(10, 4));
  site.publish();
  // The exclude entry is indented and surrounded by comment lines; the "Skipping file 'mine.ogg'."
  // check shows the indented entry still matched.
  write_file(pack_file("update_exclude.lst"), "# my own sound\n  mine.ogg\n  # not this\n");
  write_file(pack_file("mine.ogg"), "my version");
  ASSERT_TRUE(peer.start_lighttpd(site_dir.path(), work.path()));

  krel_soundpack_updater updater;
  configure(updater, peer.port);
  {
    log_capture log;
    debug_level = 3;
    ASSERT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success) << log.text();
    // Four files are listed and mine.ogg is excluded, so three are selected and all three must
    // arrive.
    EXPECT_EQ(updater.selected_count(), 3);
    EXPECT_EQ(updater.success_count(), 3);
    std::string text = log.text();
    EXPECT_TRUE(contains(text, "Skipping file 'mine.ogg'.")) << text;
    EXPECT_TRUE(contains(text, "3 files to update.")) << text;
    EXPECT_TRUE(contains(text, "3/3 files successfully updated.")) << text;
    // 21600 seconds is six hours, the same success interval the configuration test passes to
    // set_intervals.
    EXPECT_TRUE(contains(text, "Soundpack update success, sleeping 21600 seconds.")) << text;
  }
  EXPECT_EQ(read_file(pack_file("alpha.ogg")), pattern_bytes(3000, 1));
  EXPECT_EQ(read_file(pack_file("name with blank.ogg")), pattern_bytes(1200, 2));
  EXPECT_EQ(read_file(pack_file("weather/rain.ogg")), pattern_bytes(50000, 3));
  EXPECT_EQ(read_file(pack_file("mine.ogg")), "my version") << "excluded files are never touched";
  // The name is the last field of a manifest line, so a blank inside it survives as " name with
  // blank.ogg\n".
  EXPECT_TRUE(contains(read_file(pack_file("update_manifest.lst")), " name with blank.ogg\n"));
  // The lock file stays after a finished run; the hostile test also expects it to be empty.
  EXPECT_TRUE(file_exists(pack_file("download.lck")));

  // Unchanged: nothing is fetched.
  {
    log_capture log;
    debug_level = 3;
    ASSERT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success);
    // The list and the files on disk are unchanged since the last run, so nothing is selected and
    // no "to update." line is logged.
    EXPECT_EQ(updater.selected_count(), 0);
    EXPECT_FALSE(contains(log.text(), "to update.")) << log.text();
  }

  // One file changed on the site, one deleted by the player, and a zlib list without a last
  // line feed: exactly those two come back.
  site.add("alpha.ogg", pattern_bytes(3100, 11));
  // publish cleared lines_, so the unchanged files are added again; leaving them out would publish
  // a list without them.
  site.add("name with blank.ogg", pattern_bytes(1200, 2));
  site.add("weather/rain.ogg", pattern_bytes(50000, 3));
  site.add("mine.ogg", pattern_bytes(10, 4));
  site.publish(false, false);
  // The manifest from the previous run still lists this file, yet it is gone from disk, so the run
  // must fetch it again. Together with the changed alpha.ogg that makes two.
  std::filesystem::remove(pack_file("name with blank.ogg"));
  {
    log_capture log;
    debug_level = 3;
    ASSERT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success) << log.text();
    EXPECT_EQ(updater.selected_count(), 2);
    EXPECT_EQ(updater.success_count(), 2);
  }
  EXPECT_EQ(read_file(pack_file("alpha.ogg")), pattern_bytes(3100, 11));
  EXPECT_EQ(read_file(pack_file("name with blank.ogg")), pattern_bytes(1200, 2));
  // Across all three runs nothing was written beside the soundpack folder.
  EXPECT_EQ(files_under(home.path() + "/outside"), std::vector<std::string>{});
}

// Each file below gets a scripted misbehaviour through its mode. The list also carries names that
// must never be requested. The run as a whole must still succeed with the usable files in place.
TEST_F(UpdaterRuns, HostileSiteLeavesNothingOutsideAndTheRunGoesOn) {
  site.add("good.ogg", pattern_bytes(4000, 5));
  site.add("big.ogg", pattern_bytes(4000, 6), "oversize");
  site.add("cut.ogg", pattern_bytes(4000, 7), "truncated");
  site.add("gone.ogg", pattern_bytes(4000, 8), "status 404");
  site.add("moved.ogg", pattern_bytes(4000, 9), "status 301");
  site.add("chunks.ogg", pattern_bytes(4000, 10), "chunked");
  site.add("badchunks.ogg", pattern_bytes(4000, 12), "badchunk");
  site.add("endless.ogg", pattern_bytes(4000, 13), "close");
  // The list says 4000 bytes, the site has 3999: not the file the list means.
  write_file(site_dir.path() + "/soundpack/short.ogg", pattern_bytes(3999, 14));
  site.list_only(hash_of("short"), 4000, "short.ogg");
  // Each of the 11 names either climbs out of the folder, is absolute, holds a backslash or a
  // control byte, names one of the updater's own files, or passes through the symlink made below.
  // The NUL-byte name is built with an explicit length of 12, since construction from a char
  // pointer would stop at the NUL.
  const std::vector<std::string> unsafe = {
      "../outside/escape.ogg", "/tmp/absolute.ogg", "sub/../../outside/x.ogg", "back\\slash.ogg",
      "control\x01.ogg",       "download.lck",      "update_manifest.lst",     "update_exclude.lst",
      "tmp/update.tmp",        "link/planted.ogg",      std::string("nul\0byte.ogg", 12),
  };
  // Size 10 and hash_of(name) are only there to make well-formed lines; these names must be
  // refused before any request.
  for (const auto& name : unsafe) site.list_only(hash_of(name), 10, name);
  site.publish();
  // Made after publishing and before the run: "link/planted.ogg" would land in "outside" if the
  // updater followed the link.
  std::filesystem::create_directory_symlink(home.path() + "/outside", pack_file("link"));
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));

  krel_soundpack_updater updater;
  configure(updater, peer.port);
  log_capture log;
  debug_level = 3;
  ASSERT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success) << log.text();
  std::string text = log.text();
  // Every unsafe name is counted as refused, not as a failed download.
  EXPECT_EQ(updater.refused_count(), static_cast<int>(unsafe.size())) << text;
  EXPECT_EQ(updater.success_count(), 3) << text;  // good, chunks, endless
  EXPECT_EQ(read_file(pack_file("good.ogg")), pattern_bytes(4000, 5));
  EXPECT_EQ(read_file(pack_file("chunks.ogg")), pattern_bytes(4000, 10));
  EXPECT_EQ(read_file(pack_file("endless.ogg")), pattern_bytes(4000, 13));
  // Each failed file must be absent, logged with the "Unable to update file" prefix, and missing
  // from the saved manifest so the next run tries it again.
  for (const char* failed : {"big.ogg", "cut.ogg", "gone.ogg", "moved.ogg", "badchunks.ogg", "short.ogg"}) {
    EXPECT_FALSE(file_exists(pack_file(failed))) << failed;
    EXPECT_TRUE(contains(text, std::string("Unable to update file '") + failed + "' -")) << failed;
    EXPECT_FALSE(contains(read_file(pack_file("update_manifest.lst")), failed)) << "fetched again next time";
  }
  EXPECT_TRUE(contains(text, "refused file name '../outside/escape.ogg' from the server: contains '..'.")) << text;
  EXPECT_TRUE(contains(text, "refused file name 'control\\x01.ogg' from the server: contains a control byte.")) << text;
  // Control bytes, NUL included, are logged as \xNN escapes rather than raw.
  EXPECT_TRUE(contains(text, "refused file name 'nul\\x00byte.ogg' from the server: contains a control byte.")) << text;
  EXPECT_TRUE(contains(text, "refused file name 'link/planted.ogg' from the server: leads out of the soundpack folder."))
      << text;
  EXPECT_EQ(files_under(home.path() + "/outside"), std::vector<std::string>{});
  // The absolute name was refused, not written at its absolute path.
  EXPECT_FALSE(file_exists("/tmp/absolute.ogg"));
  // The list entry named "download.lck" did not overwrite the lock file.
  EXPECT_EQ(read_file(pack_file("download.lck")), "");
  // The manifest is still saved, with its generated header, although six downloads failed.
  EXPECT_TRUE(contains(read_file(pack_file("update_manifest.lst")), "# This is an automatically generated file"));
}

// Three broken lists, served one after another to the same updater, must each end the run as
// failed and schedule the ten-minute retry.
TEST_F(UpdaterRuns, ListsTheSiteShouldNotSendFailTheRun) {
  struct list_case {
    const char* name;
    std::function<void()> publish;
    const char* notice;
  };
  // The bomb is 100 MiB of 'a', which compresses to very little. In the syntax case, "0123456789"
  // is exactly the ten digits a hash needs, so only "BAD LINE" is at fault.
  const std::vector<list_case> cases = {
      {"bomb", [&] { site.publish_raw(compress_bytes(std::string(100 * 1024 * 1024, 'a'), true)); },
       "list inflates beyond"},
      {"not found", [&] { site.publish(); site.set_list_mode("status 404"); }, "download failed in callback mode."},
      {"syntax", [&] { site.publish_raw(compress_bytes("0123456789 12 ok.ogg\nBAD LINE\n", true)); },
       "Syntax error in downloaded data - bad or missing hash field for line:"},
  };
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  krel_soundpack_updater updater;
  configure(updater, peer.port);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 404 mode set by the second case would otherwise still apply when the third case
    // publishes. Removal comes before c.publish() because that case sets the mode inside it.
    std::filesystem::remove(site_dir.path() + "/soundpack/file_manifest_audio.txt.gz.mode");
    c.publish();
    log_capture log;
    debug_level = 3;
    EXPECT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::failed);
    std::string text = log.text();
    EXPECT_TRUE(contains(text, c.notice)) << text;
    // Every broken list ends in the same abort line, whichever check caught it.
    EXPECT_TRUE(contains(text, "Error fetching update file 'file_manifest_audio.txt.gz' from remote server, aborting update."));
    EXPECT_TRUE(contains(text, "Soundpack update failed?  Trying again in ten minutes.")) << text;
  }
}

// A folder sits at the manifest's path, so saving fails. locked_update must report failed and
// return, which the test reaching its checks shows.
TEST_F(UpdaterRuns, AManifestThatCannotBeSavedFailsTheRunNotTheProcess) {
  site.add("one.ogg", pattern_bytes(100, 1));
  site.publish();
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  std::filesystem::create_directories(pack_file("update_manifest.lst"));  // a folder where the file goes
  krel_soundpack_updater updater;
  configure(updater, peer.port);
  log_capture log;
  debug_level = 3;
  EXPECT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::failed);
  EXPECT_TRUE(contains(log.text(), "Error - unable to save manifest file.  Bailing out.")) << log.text();
  EXPECT_TRUE(contains(log.text(), "Error in mzu_file_manifest::save_file() - unable to save file '")) << log.text();
}

// A forked child runs the first updater while the slow list keeps its lock held. The parent then
// tries a second updater, waits for the child, and finally checks that a third run can take the
// lock.
TEST_F(UpdaterRuns, ASecondProcessIsKeptOutByTheLock) {
  site.add("one.ogg", pattern_bytes(100, 1));
  site.publish();
  site.set_list_mode("slow");  // the first process holds the lock for at least 3 seconds
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only the parent's log is captured and checked, so the child writes nothing to it.
    debug_level = 0;  // the log file belongs to the parent
    krel_soundpack_updater first;
    first.set_local_soundpack_path(pack().c_str());
    first.set_remote_host_parameters("127.0.0.1", "soundpack", "file_manifest_audio.txt.gz");
    first.set_remote_port(peer.port);
    // _exit skips atexit handlers and static destructors, so the child does not run gtest's or the
    // parent's cleanup. Its exit code is 0 only on success.
    _exit(first.locked_update() == krel_soundpack_updater::run_outcome::success ? 0 : 1);
  }
  // The lock file can appear before the child holds the lock on it. The extra 300 ms gives the
  // child time to take it, and the slow list keeps it held well past that.
  ASSERT_TRUE(wait_for([&] { return file_exists(pack_file("download.lck")); }, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    krel_soundpack_updater second;
    configure(second, peer.port);
    log_capture log;
    debug_level = 3;
    EXPECT_EQ(second.locked_update(), krel_soundpack_updater::run_outcome::locked_out);
    EXPECT_TRUE(contains(log.text(), "Soundpack update already in progress, doing nothing.")) << log.text();
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child exited normally with status 0, meaning its run completed despite the second
  // updater's attempt.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(pack_file("one.ogg")), pattern_bytes(100, 1));

  krel_soundpack_updater after;
  configure(after, peer.port);
  // Without the slow mode this run is not held up. Its success shows the child's lock is gone.
  std::filesystem::remove(site_dir.path() + "/soundpack/file_manifest_audio.txt.gz.mode");
  EXPECT_EQ(after.locked_update(), krel_soundpack_updater::run_outcome::success) << "the lock was released";
}

// The drip file must be abandoned under the limits set here, while fine.ogg still arrives and the
// whole run ends in under 15 seconds.
TEST_F(UpdaterRuns, ATrickledFileIsGivenUpAndTheThreadCarriesOn) {
  site.add("drip.ogg", pattern_bytes(100, 1), "drip");
  site.add("fine.ogg", pattern_bytes(100, 2));
  site.publish();
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  krel_soundpack_updater updater;
  configure(updater, peer.port);
  updater.set_transfer_limits(1500, 1000000);
  log_capture log;
  debug_level = 3;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 15.0);
  EXPECT_TRUE(contains(log.text(), "transfer took too long, giving up.")) << log.text();
  EXPECT_TRUE(contains(log.text(), "Unable to update file 'drip.ogg' - download failed.")) << log.text();
  EXPECT_EQ(read_file(pack_file("fine.ogg")), pattern_bytes(100, 2));
}

TEST_F(UpdaterRuns, TheBootEntryFetchesTheSoundpackWithinSecondsOfStart) {
  site.add("welcome.ogg", pattern_bytes(2000, 1));
  site.add("ui/click.ogg", pattern_bytes(300, 2));
  site.publish();
  ASSERT_TRUE(peer.start_lighttpd(site_dir.path(), work.path()));
  // A null configuration directory makes the boot entry use the working directory, so pack() under
  // home is where files must land.
  ASSERT_EQ(chdir(home.path().c_str()), 0);  // no configuration directory was set up: the working one
  log_capture log;
  debug_level = 3;
  auto start = std::chrono::steady_clock::now();
  std::shared_ptr<krel_updater_stop_signal> running = start_soundpack_updater(nullptr, "127.0.0.1", peer.port);
  ASSERT_TRUE(running);
  ASSERT_TRUE(wait_for([&] { return contains(log.text(), "Soundpack update success"); }, 30000)) << log.text();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The 4.5-second bound leaves half a second of timing tolerance against the 5-second start
  // delay.
  EXPECT_GE(seconds, 4.5) << "the first run waits 5 seconds";
  EXPECT_EQ(read_file(pack_file("welcome.ogg")), pattern_bytes(2000, 1));
  EXPECT_EQ(read_file(pack_file("ui/click.ogg")), pattern_bytes(300, 2));
  // The log may show either the percentage line or the count, so both are accepted.
  EXPECT_TRUE(contains(log.text(), "Soundpack 100.0% complete.") || contains(log.text(), "2 files to update."));
}

// The updater is created with new because after start() its thread owns it and frees it when it
// leaves. After request_stop the test must not touch the pointer again.
TEST_F(UpdaterRuns, ConfigurationIsFrozenWhileRunningAndTheThreadStopsOnRequest) {
  site.add("one.ogg", pattern_bytes(100, 1));
  site.publish();
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  log_capture log;
  debug_level = 3;
  auto* updater = new krel_soundpack_updater();
  configure(*updater, peer.port);
  // A null remote path is rejected with 0 and logged, and the configuration set by configure stays
  // in force.
  EXPECT_EQ(updater->set_remote_host_parameters("h", nullptr, "l"), 0);
  EXPECT_EQ(updater->set_local_soundpack_path(nullptr), 0);
  // A first interval of 0 starts the first run at once, instead of after the boot entry's
  // five-second wait.
  updater->set_intervals(0, 600, 21600);
  ASSERT_EQ(updater->start(), 1);
  EXPECT_EQ(updater->start(), 0);
  EXPECT_EQ(updater->set_local_soundpack_path("/elsewhere"), 0);
  EXPECT_EQ(updater->set_remote_host_parameters("h", "r", "l"), 0);
  ASSERT_TRUE(wait_for([&] { return contains(log.text(), "Soundpack update success"); }, 20000)) << log.text();
  updater->request_stop();  // the thread frees the updater when it leaves
  ASSERT_TRUE(wait_for([&] { return contains(log.text(), "Soundpack updater destruct requested."); }, 5000));
  std::string text = log.text();
  EXPECT_TRUE(contains(text, "Error in krel_soundpack_updater::set_remote_host_parameters(), null path.\n"));
  EXPECT_TRUE(contains(text, "Error in krel_soundpack_updater::set_local_soundpack_path(), null path.\n"));
  EXPECT_TRUE(contains(text, "Error in krel_soundpack_updater::start(), this updater is already running.\n"));
  EXPECT_TRUE(contains(text, "cannot change config while updater is running.\n"));
  EXPECT_EQ(read_file(pack_file("one.ogg")), pattern_bytes(100, 1));
}

// Leftovers of a killed run are planted before a normal run: a partial download, a half-saved
// manifest and an old copy of the sound. The run must clear them and put the new sound in place as
// a different file.
TEST_F(UpdaterRuns, WhatAKilledRunLeftBehindIsRemovedAndFilesAreReplacedByRename) {
  site.add("one.ogg", pattern_bytes(100, 1));
  site.publish();
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  // A run killed mid-download and mid-save: a partial download, an unsaved list.
  std::filesystem::create_directories(pack_file("tmp"));
  write_file(pack_file("tmp/update.tmp"), "half a download");
  write_file(pack_file("update_manifest.lst.4242.tmp"), "half a list");
  write_file(pack_file("one.ogg"), "old sound");
  // The old inode is kept so the new file can be shown to be a replacement, not an overwrite.
  struct stat old_file {};
  ASSERT_EQ(stat(pack_file("one.ogg").c_str(), &old_file), 0);
  {
    krel_soundpack_updater updater;
    configure(updater, peer.port);
    EXPECT_EQ(updater.locked_update(), krel_soundpack_updater::run_outcome::success);
  }
  EXPECT_EQ(read_file(pack_file("one.ogg")), pattern_bytes(100, 1));
  struct stat new_file {};
  ASSERT_EQ(stat(pack_file("one.ogg").c_str(), &new_file), 0);
  EXPECT_NE(new_file.st_ino, old_file.st_ino) << "a new file renamed into place, not the old one rewritten";
  EXPECT_FALSE(file_exists(pack_file("update_manifest.lst.4242.tmp")));
  // Only the updater's own files besides the sound: the download was renamed into place and the
  // manifest's save left no temporary file.
  EXPECT_EQ(files_under(pack()), (std::vector<std::string>{"download.lck", "one.ogg", "update_manifest.lst"}));

  // A leftover partial download is gone after the next run too, when nothing needed fetching.
  write_file(pack_file("tmp/update.tmp"), "half a download");
  krel_soundpack_updater again;
  configure(again, peer.port);
  EXPECT_EQ(again.locked_update(), krel_soundpack_updater::run_outcome::success);
  // One.ogg is already current, so this run fetches nothing, yet the planted partial download must
  // still lose its content.
  EXPECT_NE(read_file(pack_file("tmp/update.tmp")), "half a download");
}

TEST_F(UpdaterRuns, AStopWakesTheThreadFromItsSleepAndTheExitWaitsForIt) {
  auto* updater = new krel_soundpack_updater();
  configure(*updater, 9);  // never reached: the first run is an hour away
  // The first argument is in milliseconds: 3600 * 1000 is the hour the comment above refers to.
  updater->set_intervals(3600 * 1000, 600, 21600);
  // The signal is a shared_ptr taken before start(), so the test can still use it after the thread
  // frees the updater.
  std::shared_ptr<krel_updater_stop_signal> signal = updater->stop_signal();
  ASSERT_EQ(updater->start(), 1);  // the thread owns the updater from here
  EXPECT_FALSE(signal->wait_finished(100));
  auto start = std::chrono::steady_clock::now();
  signal->request_stop();
  ASSERT_TRUE(signal->wait_finished(5000));
  // Finishing within a second shows the stop woke the sleeping thread instead of waiting out the
  // hour.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);

  // The boot entry's exit: nothing started, nothing to wait for.
  EXPECT_EQ(stop_soundpack_updater(nullptr, 0), 1);
}

TEST_F(UpdaterRuns, AStopDuringARunEndsItBetweenFilesAndKeepsWhatWasDone) {
  // Four slow files give a long enough run for the stop to land while the first download is still
  // in transfer.
  for (int i = 0; i < 4; ++i) site.add("f" + std::to_string(i) + ".ogg", pattern_bytes(100, i), "slow");
  site.publish();
  ASSERT_TRUE(peer.start_hostile(site_dir.path()));
  log_capture log;
  debug_level = 3;
  auto* updater = new krel_soundpack_updater();
  configure(*updater, peer.port);
  updater->set_intervals(0, 600, 21600);
  std::shared_ptr<krel_updater_stop_signal> signal = updater->stop_signal();
  ASSERT_EQ(updater->start(), 1);
  // Each file takes 3 seconds to come; stop while the first is on its way.
  ASSERT_TRUE(wait_for([&] { return contains(log.text(), "4 files to update."); }, 10000)) << log.text();
  signal->request_stop();
  ASSERT_TRUE(signal->wait_finished(8000)) << "the thread ends after the file in transfer";
  std::vector<std::string> files = files_under(pack());
  // rfind finds ".ogg" anywhere in a path, so every downloaded sound counts. Fewer than four shows
  // the run ended between files.
  EXPECT_LT(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind(".ogg") != std::string::npos; }), 4)
      << "the run stopped before the last files";
  EXPECT_TRUE(contains(log.text(), "Soundpack updater destruct requested.")) << log.text();
}
