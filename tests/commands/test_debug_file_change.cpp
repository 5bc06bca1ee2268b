// "//debugfilename" and "//debuglevel" against the real debug log, with log files in a temporary
// folder: the change, each failure path and the status block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "tests/commands/recording_fakes.h"
#include "tests/support/log_capture.h"

namespace {

// Each test starts at debug level 1, with the log's stdout descriptor set to -1. TearDown closes
// any log the test left open, restores STDOUT_FILENO and puts back the saved level, so one test's
// file or level never reaches the next.
class DebugFileChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // debug_level is process-wide, so its value is kept here for TearDown to restore.
    saved_level_ = debug_level;
    debug_level = 1;
    log_set_stdout_descriptor(-1);  // a closed log must not fall back to the test's output
  }
  void TearDown() override {
    // The log is closed while the fallback descriptor is still -1, before STDOUT_FILENO comes
    // back.
    close_logfile();
    log_set_stdout_descriptor(STDOUT_FILENO);
    debug_level = saved_level_;
  }
  // Holds the tests' log files; dir_.file(name) gives a path inside it.
  temp_dir dir_;
  int saved_level_ = 1;
};

TEST_F(DebugFileChange, ChangesToANewFile) {
  std::string first = dir_.file("first.txt");
  std::string second = dir_.file("second.txt");
  // ASSERT stops the test if the first file never opened, so the change is always judged against a
  // real old log.
  ASSERT_TRUE(open_logfile(first.c_str()));
  command_fixture f;
  f.run(("//debugfilename " + second).c_str());
  EXPECT_EQ(f.output.text, "\nDebug logfile changed.\n\n");
  ASSERT_NE(logfile_name(), nullptr);
  EXPECT_EQ(std::string(logfile_name()), second);
  EXPECT_TRUE(std::filesystem::exists(second));
  // f.log records the fakes' calls, and a successful change must not ask for a redraw.
  EXPECT_FALSE(f.log.contains("refresh"));
}

TEST_F(DebugFileChange, KeepsTheOldFileWhenTheNewOneCannotBeOpened) {
  std::string first = dir_.file("first.txt");
  ASSERT_TRUE(open_logfile(first.c_str()));
  command_fixture f;
  // The abbreviated "//debugf" reaches the same command. The path's "missing/folder" does not
  // exist, so the open fails.
  f.run(("//debugf " + dir_.file("missing/folder/log.txt")).c_str());
  EXPECT_EQ(f.output.text, "\nUnable to open new logfile, old logfile not changed.\n\n");
  ASSERT_NE(logfile_name(), nullptr);
  // The old name is kept and that file is still open.
  EXPECT_EQ(std::string(logfile_name()), first);
  EXPECT_TRUE(logfile_is_open());
}

TEST_F(DebugFileChange, ReportsWhenNeitherFileCanBeOpened) {
  temp_dir doomed;
  std::string first = doomed.file("first.txt");
  ASSERT_TRUE(open_logfile(first.c_str()));
  // With the old file's folder gone, re-opening the old log fails as well, which gives the third
  // message.
  std::filesystem::remove_all(doomed.path());  // the open log survives, its folder does not
  command_fixture f;
  f.run(("//debugfile " + dir_.file("missing/log.txt")).c_str());
  EXPECT_EQ(f.output.text,
            "\nUnable to open new logfile, and could not re-open old logfile.  No logfile "
            "currently set.\n\n");
  // Cleared so the next expectation sees only the status block printed after the double failure.
  f.clear();
  f.run("//debugfile");
  EXPECT_EQ(f.output.text,
            "\n\nDebug logging is currently DISABLED - unable to open debug file.\n"
            "The failed filename is:  \n\n\nYou must give a filename to change the debug file.\n\n");
}

TEST_F(DebugFileChange, WithoutAPreviousFileAFailureSaysSo) {
  // No log is open at all, so the failure message has no old file to mention.
  close_logfile();
  command_fixture f;
  f.run(("//debugfilename " + dir_.file("no/such/dir.txt")).c_str());
  EXPECT_EQ(f.output.text,
            "\nUnable to open logfile.  Please try again with a different name/path.\n\n");
}

TEST_F(DebugFileChange, StatusBlockWithoutArguments) {
  std::string first = dir_.file("first.txt");
  ASSERT_TRUE(open_logfile(first.c_str()));
  // Level 2 is set after the open, so the status block shows 2, and the last line can check that
  // "//debug" left it there.
  debug_level = 2;
  command_fixture f;
  f.run("//debugfilename");
  EXPECT_EQ(f.output.text, "\nThe current debug level is:     2\nThe current debug filename is:  " +
                               first + "\n\nYou must give a filename to change the debug file.\n\n");
  f.clear();
  // "//debug" with no number prints the same status block, followed by the level hint that asks
  // for 0 to 3.
  f.run("//debug");
  EXPECT_EQ(f.output.text, "\nThe current debug level is:     2\nThe current debug filename is:  " +
                               first +
                               "\n\nTo change the debug level, you must give a number between 0 "
                               "and 3.\n\n");
  EXPECT_EQ(debug_level, 2);
}

}  // namespace
