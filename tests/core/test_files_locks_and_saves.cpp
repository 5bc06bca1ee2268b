// Lock files across descriptors and processes; hooks; replacing a file without ever truncating it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files.h"
#include "tests/support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Exit status of a child that tries to take the lock: 0 taken, 1 refused.
int child_try_lock(const std::string& path) {
  // The child takes the lock in its own process and leaves with _exit, which skips the child's
  // copy of exit handlers and test teardown; its lock, if taken, goes away with the process.
  pid_t pid = fork();
  if (pid == 0) {
    krel_lock_handle h = take_lock_file(path.c_str());
    _exit(h == krel_invalid_lock_handle ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 marks a child that did not exit normally, which neither 0 nor 1 matches.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int opens_seen = 0;
FILE* counting_open(const char* path, const char* mode) {
  ++opens_seen;
  return std::fopen(path, mode);
}
FILE* full_disk_open(const char* path, const char* mode) {
  // Writing opens go to /dev/full, where writes fail once the data is flushed; reading opens are
  // passed through.
  if (mode[0] == 'w') return std::fopen("/dev/full", mode);
  return std::fopen(path, mode);
}

class HooksReset {
 public:
  // The destructor puts the default hooks back even when an ASSERT ends the test early.
  ~HooksReset() { krel_set_file_hooks(nullptr, nullptr); }
};

}  // namespace

TEST(LockFile, SecondTakerIsRefusedInThisProcessAndAnother) {
  temp_dir dir;
  std::string path = dir.file("download.lck");
  krel_lock_handle first = take_lock_file(path.c_str());
  ASSERT_NE(first, krel_invalid_lock_handle);
  // The lock is refused even to the process that already holds it.
  EXPECT_EQ(take_lock_file(path.c_str()), krel_invalid_lock_handle);
  EXPECT_EQ(child_try_lock(path), 1);
  release_lock_file(first);
  EXPECT_TRUE(fs::exists(path)) << "the file stays on disk";
  EXPECT_EQ(child_try_lock(path), 0);
  krel_lock_handle again = take_lock_file(path.c_str());
  EXPECT_NE(again, krel_invalid_lock_handle);
  release_lock_file(again);
}

TEST(LockFile, ARefusedTakerLeavesTheHoldersFileAlone) {
  temp_dir dir;
  std::string path = dir.file("held.lck");
  krel_lock_handle holder = take_lock_file(path.c_str());
  ASSERT_NE(holder, krel_invalid_lock_handle);
  // The handle is a descriptor that write() accepts directly.
  ASSERT_EQ(write(holder, "pid 42", 6), 6);
  EXPECT_EQ(take_lock_file(path.c_str()), krel_invalid_lock_handle);
  // A refused taker neither truncates nor writes the holder's file.
  EXPECT_EQ(read_all(path), "pid 42");
  release_lock_file(holder);
  krel_lock_handle next = take_lock_file(path.c_str());
  // A new holder starts from an empty file: the earlier holder's text is gone.
  EXPECT_EQ(read_all(path), "") << "a new holder starts from an empty file";
  release_lock_file(next);
  // A lock in a folder that does not exist cannot be taken.
  EXPECT_EQ(take_lock_file(dir.file("no/such/folder/x.lck").c_str()), krel_invalid_lock_handle);
}

TEST(FileHooks, OpenAndCloseGoThroughTheHooks) {
  HooksReset reset;
  temp_dir dir;
  opens_seen = 0;
  // Only the open hook is replaced; nullptr leaves closing as the default.
  krel_set_file_hooks(counting_open, nullptr);
  FILE* f = krel_fopen(dir.file("a.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(krel_fclose(f), 0);
  EXPECT_EQ(opens_seen, 1);
  EXPECT_EQ(krel_fopen(nullptr, "r"), nullptr);
}

TEST(AtomicFileWriter, ReplacesTheFileOnlyWhenEveryWriteWorked) {
  temp_dir dir;
  std::string path = dir.file("brindlemark.cfg");
  std::ofstream(path) << "old content";
  {
    // The writer writes to a separate temporary file; the target changes only when commit
    // succeeds.
    krel_atomic_file_writer writer(path.c_str());
    FILE* f = writer.open();
    ASSERT_NE(f, nullptr);
    std::fputs("new content", f);
    EXPECT_EQ(read_all(path), "old content") << "nothing changes before the commit";
    ASSERT_EQ(writer.commit(), 1);
  }
  EXPECT_EQ(read_all(path), "new content");
  // One entry left in the folder shows the temporary did not stay beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary left";

  {
    krel_atomic_file_writer abandoned(path.c_str());
    // Leaving the scope without commit throws the temporary away and keeps the target as it was.
    std::fputs("half written", abandoned.open());
  }  // dropped without commit, as after a failed write
  EXPECT_EQ(read_all(path), "new content");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileWriter, AFullDiskLeavesTheOldFileIntact) {
  HooksReset reset;
  temp_dir dir;
  std::string path = dir.file("brindlemark.cfg");
  std::ofstream(path) << "old content";
  krel_set_file_hooks(full_disk_open, nullptr);
  krel_atomic_file_writer writer(path.c_str());
  FILE* f = writer.open();
  ASSERT_NE(f, nullptr);
  std::fputs("new content that will not fit", f);
  // The write to /dev/full fails, so commit returns 0 and the old file stays untouched.
  EXPECT_EQ(writer.commit(), 0);
  EXPECT_EQ(read_all(path), "old content");
}

TEST(AtomicFileWriter, ATemporaryThatCannotBeCreatedChangesNothing) {
  temp_dir dir;
  std::string path = dir.file("brindlemark.cfg");
  std::ofstream(path) << "old content";
  krel_atomic_file_writer writer(path.c_str());
  // temp_path is known before open; a folder of that name stops the temporary being created, so
  // open gives nullptr and commit 0.
  fs::create_directory(writer.temp_path());  // the temporary's name is taken by a folder
  EXPECT_EQ(writer.open(), nullptr);
  EXPECT_EQ(writer.commit(), 0);
  EXPECT_EQ(read_all(path), "old content");
  krel_atomic_file_writer nowhere(dir.file("missing/folder/file.cfg").c_str());
  // A target whose folder is missing cannot get a temporary beside it.
  EXPECT_EQ(nowhere.open(), nullptr);
}
