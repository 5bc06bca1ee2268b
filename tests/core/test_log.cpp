/*
 * Checks the logging layer: null and timestamp formatting, notice filtering by debug_level and
 * category bits, notice prefixes, switching and reopening log files, the standard-output fallback,
 * the recursion limiter of krel_signal_safe_logfile, and logging from several threads while the
 * file changes. Output is read either through log_capture or by reading a log file back after
 * close_logfile. debug_level, the open log file and the stdout descriptor are process-wide, so
 * tests set them at the start; the three tests that redirect the stdout descriptor put
 * STDOUT_FILENO back before they finish.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A null text prints as the marker alone, with no timestamp and no newline added.
TEST(Log, WriteOfNullWritesNullMarker) {
  log_capture log;
  log_write(nullptr);
  EXPECT_EQ(log.text(), "(null)");
}

TEST(Log, TimestampIsFourteenDigitsColonBlank) {
  log_capture log;
  log_line("hello");
  // Unlike log_write, log_line adds a 14-digit timestamp, ": " and a trailing newline.
  EXPECT_TRUE(std::regex_match(log.text(), std::regex("[0-9]{14}: hello\n"))) << log.text();
}

// Each row is run with its own capture. As the rows show, a bit can pass alone at a level where a
// combination holding 256 is still held back (row {1, 256|2} is silent while {1, 2} prints), and 0
// categories never print.
TEST(Log, NoticeThresholdsByCategory) {
  struct row {
    int level;
    int categories;
    bool printed;
  } rows[] = {
      {2, 256, false}, {3, 256, true}, {1, 512, true}, {0, 512, false},
      {3, 0, false},   {1, 2, true},   {1, 256 | 2, false}, {3, 256 | 2, true},
  };
  for (const auto& r : rows) {
    log_capture log;
    debug_level = r.level;
    // The third argument is the subsystem number; 101 is used only so the call is valid here.
    library_code_notify("notice text", r.categories, 101);
    EXPECT_EQ(log.text().find("notice text") != std::string::npos, r.printed)
        << "level " << r.level << " categories " << r.categories << ": " << log.text();
  }
}

TEST(Log, NoticePrefixNamesSubsystemAndCategoriesInBitOrder) {
  log_capture log;
  // Level 3 lets every notice in this test through. The expected text shows that notices carry no
  // timestamp, that an unknown subsystem number such as 9999 is named krel_unknown, and that null
  // text prints as (null).
  debug_level = 3;
  library_code_notify("x", krel_notice_sanity, krel_subsystem_rpc_channel_interface);
  library_code_notify("y", 256 | 64 | 1, 9999);
  library_code_notify(nullptr, krel_notice_softfail, krel_subsystem_core);
  EXPECT_EQ(log.text(),
            "krel_rpc_channel_interface.sanity x\n"
            "krel_unknown.hardfail.perr.info y\n"
            "krel_core.softfail (null)\n");
}

TEST(Log, SwitchingFilesLeavesRedirectWarningAtTopOfNewLog) {
  temp_dir dir;
  std::string first = dir.file("first.txt"), second = dir.file("second.txt");
  // Opening the second file while the first is open closes the first, so both files can be read
  // once close_logfile has run.
  ASSERT_EQ(open_logfile(first.c_str()), 1);
  ASSERT_EQ(open_logfile(second.c_str()), 1);
  EXPECT_STREQ(logfile_name(), second.c_str());
  close_logfile();
  std::string old_log = read_file(first), new_log = read_file(second);
  EXPECT_NE(old_log.find("(warning - opening new logfile '" + second + "', automatically closing this one)\n"),
            std::string::npos);
  // rfind(..., 0) == 0 checks that the redirect warning is the very first line of the new file,
  // ahead of its "Opening logfile." line.
  EXPECT_EQ(new_log.rfind("(warning - output redirected from previous logfile '" + first + "')\n", 0), 0u)
      << new_log;
  EXPECT_NE(new_log.find(": Opening logfile.\n"), std::string::npos);
}

TEST(Log, ReopeningAnOlderLongerLogStartsItEmpty) {
  temp_dir dir;
  std::string path = dir.file("tavik_log.txt");
  {
    // The older file is longer than anything this run writes, so any text left past the new end
    // would show up as stray 'x's or the old tail.
    std::ofstream older(path, std::ios::binary);
    older << std::string(4000, 'x') << "\nOLDER RUN TAIL\n";
  }
  ASSERT_EQ(open_logfile(path.c_str()), 1);
  log_write("new run\n");
  close_logfile();
  std::string text = read_file(path);
  EXPECT_EQ(text.find("OLDER RUN TAIL"), std::string::npos) << text;
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_NE(text.find("new run\n"), std::string::npos);
}

TEST(Log, OpeningUnwritablePathClosesOldAndReportsFailure) {
  temp_dir dir;
  std::string first = dir.file("first.txt");
  ASSERT_EQ(open_logfile(first.c_str()), 1);
  // A failed open still closes the previous file: nothing is left open, the name is null, and the
  // old file already holds the warning naming the path it tried.
  EXPECT_EQ(open_logfile("/nonexistent-dir/log.txt"), 0);
  EXPECT_EQ(logfile_is_open(), 0);
  EXPECT_EQ(logfile_name(), nullptr);
  EXPECT_NE(read_file(first).find("(warning - opening new logfile '/nonexistent-dir/log.txt'"), std::string::npos);
}

TEST(Log, NothingOpenAndNoStdoutDropsText) {
  close_logfile();
  // With no log file and the stdout descriptor at -1, log_write returns 0 and opens nothing by
  // itself.
  log_set_stdout_descriptor(-1);
  EXPECT_EQ(log_write("lost"), 0);
  EXPECT_EQ(logfile_is_open(), 0);
  log_set_stdout_descriptor(STDOUT_FILENO);
}

TEST(Log, AutoOpenFallsBackToStdoutWithWarning) {
  close_logfile();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // A pipe takes the place of standard output, so the text that automatic opening writes can be
  // read back.
  log_set_stdout_descriptor(fds[1]);
  EXPECT_EQ(log_write("text\n"), 1);
  close_logfile();
  log_set_stdout_descriptor(STDOUT_FILENO);
  close(fds[1]);
  // The buffer starts zeroed and read takes at most 255 bytes, so buffer always ends in a
  // terminator for the std::string built from it.
  char buffer[256] = {};
  ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer).rfind("(warning - auto open of stdout for logging)\ntext\n", 0), 0u) << buffer;
}

// A writer whose every write starts another one, as a notice raised inside write() would.
class nesting_logfile : public krel_signal_safe_logfile {
 public:
  std::vector<int> performed_depths;

 protected:
  // Each real write records how deep it runs and starts another write while the depth is below 30,
  // so only the limiter in the base write can stop the nesting.
  long os_write(int handle, const char* text, unsigned long length) override {
    performed_depths.push_back(depth());
    if (depth() < 30) write("nested");
    return krel_signal_safe_logfile::os_write(handle, text, length);
  }
};

// The expected numbers show the outer call counting as depth 1: depths 1 to 25 are written, the
// 26th nested call is dropped and reported as a softfail notice in the main log, and depth is back
// to 0 after unwinding.
TEST(Log, RecursionLimiterPerformsTwentyFifthAndDropsTwentySixth) {
  temp_dir dir;
  std::string path = dir.file("nest.txt");
  log_capture log;
  nesting_logfile file;
  ASSERT_EQ(file.open(path.c_str()), 1);
  EXPECT_EQ(file.write("outer"), 1);
  ASSERT_FALSE(file.performed_depths.empty());
  EXPECT_EQ(file.performed_depths.back(), 25);
  EXPECT_EQ(file.performed_depths.size(), 25u);
  EXPECT_EQ(file.depth(), 0);
  EXPECT_NE(log.text().find("krel_sigsafe_logfile.softfail Error in krel_signal_safe_logfile::write(), recursion "
                            "limiter triggered."),
            std::string::npos);
  file.close();
}

// Worker threads log lines and notices while the log moves from file to file (as //debugfilename
// does on the GUI thread). Every line lands whole in exactly one file: none goes to a closed
// descriptor or falls back to standard output, and one thread's notice is no re-entry on another.
TEST(Log, SwitchingFilesWhileOtherThreadsWriteLosesNoLine) {
  temp_dir dir;
  int saved_level = debug_level;
  // Level 1 lets the pwarn notices through, and a stdout descriptor of -1 makes any line that
  // would fall back to standard output disappear, so the count at the end catches it.
  debug_level = 1;
  log_set_stdout_descriptor(-1);
  std::vector<std::string> paths{dir.file("log0.txt")};
  ASSERT_EQ(open_logfile(paths.back().c_str()), 1);
  constexpr int writers = 3;
  std::atomic<int> started{0};
  std::atomic<bool> stop{false};
  std::vector<int> written(writers, 0);
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([w, &started, &stop, &written] {
      ++started;
      int i = 0;
      // Each writer keeps going until stop is set and writes at least 200 entries; every tenth
      // entry (i % 10 == 0) is a notice, the rest are plain lines.
      for (; !stop || i < 200; ++i) {
        if (i % 10 == 0) {
          std::string notice = "writer " + std::to_string(w) + " notice " + std::to_string(i);
          library_code_notify(notice.c_str(), krel_notice_pwarn, krel_subsystem_threads);
        } else {
          log_printf("writer %d line %d\n", w, i);
        }
      }
      // Each thread writes only its own slot, and join orders these writes before the main thread
      // reads them.
      written[w] = i;
    });
  }
  while (started < writers) std::this_thread::yield();
  while (paths.size() < 100) {
    paths.push_back(dir.file("log" + std::to_string(paths.size()) + ".txt"));
    ASSERT_EQ(open_logfile(paths.back().c_str()), 1);
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  close_logfile();
  log_set_stdout_descriptor(STDOUT_FILENO);
  debug_level = saved_level;

  std::map<std::string, int> seen;
  // Every line in every file must match a whole pattern, so two lines merged or cut by concurrent
  // writers fail the match.
  const std::regex known("writer [0-9]+ line [0-9]+|krel_threads\\.pwarn writer [0-9]+ notice [0-9]+|"
                         "[0-9]{14}: (Opening|Closing) logfile\\.|\\(warning - [^\n]*\\)");
  for (const auto& path : paths) {
    std::istringstream text(read_file(path));
    for (std::string line; std::getline(text, line);) {
      EXPECT_TRUE(std::regex_match(line, known)) << "in " << path << ": " << line;
      if (line.rfind("writer", 0) == 0 || line.rfind("krel_threads", 0) == 0) ++seen[line];
    }
  }
  for (int w = 0; w < writers; ++w) {
    for (int i = 0; i < written[w]; ++i) {
      std::string line = i % 10 == 0 ? "krel_threads.pwarn writer " + std::to_string(w) + " notice " + std::to_string(i)
                                     : "writer " + std::to_string(w) + " line " + std::to_string(i);
      // A lost line counts 0 and a line written twice counts 2; only exactly 1 passes.
      ASSERT_EQ(seen[line], 1) << line << " of " << written[w];
    }
  }
}

}  // namespace
