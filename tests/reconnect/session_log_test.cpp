// The session log file: where it goes, who may read it, what text it keeps and where it stops.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "client/connection/session_log.h"
#include "client/connection/session_log_output.h"
#include "client/display/null_output_display.h"

namespace {

struct temp_folder {
  temp_folder() {
    char pattern[] = "/tmp/session_log_testXXXXXX";
    path = mkdtemp(pattern);
  }
  ~temp_folder() { std::filesystem::remove_all(path); }
  std::string path;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// 2026-12-13 09:05:07 in the local time zone, whatever the machine's.
int64_t sample_time(int seconds_more = 0) {
  struct tm local {};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 13;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local)) + seconds_more;
}

std::string logged(const std::string& shown, int chunk) {
  temp_folder folder;
  session_log log;
  EXPECT_TRUE(log.open(folder.path.c_str(), sample_time()));
  for (size_t at = 0; at < shown.size(); at += static_cast<size_t>(chunk)) {
    std::string piece = shown.substr(at, static_cast<size_t>(chunk));
    log.write_shown(piece.data(), static_cast<int>(piece.size()));
  }
  log.close();
  return read_all(log.path());
}

TEST(SessionLog, DatedOwnerOnlyFileOnePerConnection) {
  temp_folder folder;
  session_log first;
  ASSERT_TRUE(first.open(folder.path.c_str(), sample_time()));
  EXPECT_EQ(first.path(), folder.path + "/logs/2026-12-13_090507.txt");
  struct stat info {};
  ASSERT_EQ(stat((folder.path + "/logs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(first.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A second connection in the same second never writes into the first one's file.
  session_log second;
  ASSERT_TRUE(second.open(folder.path.c_str(), sample_time()));
  EXPECT_EQ(second.path(), folder.path + "/logs/2026-12-13_090507_2.txt");
  session_log later;
  ASSERT_TRUE(later.open(folder.path.c_str(), sample_time(61)));
  EXPECT_EQ(later.path(), folder.path + "/logs/2026-12-13_090608.txt");
}

TEST(SessionLog, NeverWritesThroughALinkOrIntoAnOpenFolder) {
  temp_folder folder;
  ASSERT_EQ(mkdir((folder.path + "/logs").c_str(), 0755), 0);
  std::string target = folder.path + "/elsewhere.txt";
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), (folder.path + "/logs/2026-12-13_090507.txt").c_str()), 0);
  session_log log;
  ASSERT_TRUE(log.open(folder.path.c_str(), sample_time()));
  EXPECT_EQ(log.path(), folder.path + "/logs/2026-12-13_090507_2.txt");
  log.write_shown("text", 4);
  log.close();
  EXPECT_EQ(read_all(target), "keep");
  struct stat info {};
  ASSERT_EQ(stat((folder.path + "/logs").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SessionLog, FailsCleanlyWithoutAUsableFolder) {
  temp_folder folder;
  std::ofstream(folder.path + "/logs") << "a file where the folder should be";
  session_log log;
  EXPECT_FALSE(log.open(folder.path.c_str(), sample_time()));
  EXPECT_FALSE(log.is_open());
  EXPECT_FALSE(log.open(nullptr, sample_time()));
  log.write_shown("ignored", 7);  // nothing open: no effect, no crash
}

TEST(SessionLog, KeepsThePlainTextOfEscapesSplitAnywhere) {
  // Escapes read as the main output reads them: ESC [ digits and the byte that ends them, or ESC
  // and one byte. A sequence the window does not know leaves what it shows as text.
  const std::string shown =
      "\x1b[1m\x1b[33mWelcome\x1b[0m to \x1b[32mBrindlemark\x1b[m.\r\n"
      "A\x1b" "7B\x1b]0;title\x07 C\x1b[12345678901234567890mD\n"
      "tab\there\x01\x7f, caf\xc3\xa9\n";
  const std::string plain = "Welcome to Brindlemark.\nAB0;title CD\ntab\there, caf\xc3\xa9\n";
  for (int chunk : {1, 2, 3, 5, 1000}) EXPECT_EQ(logged(shown, chunk), plain) << "chunk " << chunk;
}

TEST(SessionLog, StopsAtTheLimitWithANote) {
  temp_folder folder;
  session_log log(10);
  ASSERT_TRUE(log.open(folder.path.c_str(), sample_time()));
  log.write_shown("\x1b[31m0123456\x1b[0m", 16);  // colour codes do not count
  EXPECT_FALSE(log.limit_reached());
  log.write_shown("789abcdef", 9);
  EXPECT_TRUE(log.limit_reached());
  log.write_shown("more", 4);
  log.close();
  EXPECT_EQ(read_all(log.path()), std::string("0123456789") + session_log_limit_note);
}

struct recording_display : null_output_display {
  std::string text;
  int refreshes = 0;
  void write_ansi_text(const char* bytes, int length) override { text.append(bytes, static_cast<size_t>(length)); }
  void write_text(const char* t) override { text += t; }
  void refresh_display() override { ++refreshes; }
};

TEST(SessionLogOutput, ShowsEverythingAndLogsOnlyWhileALogIsOpen) {
  temp_folder folder;
  recording_display shown;
  session_log log;
  session_log_output output(&shown, log);
  output.write_ansi("before ");
  ASSERT_TRUE(log.open(folder.path.c_str(), sample_time()));
  output.write_ansi("\x1b[32mgame\x1b[0m ");
  output.write_text(">look<");
  output.refresh_display();
  // Flushed at the refresh: a reader sees the text without waiting for the close.
  EXPECT_EQ(read_all(log.path()), "game >look<");
  log.close();
  output.write_ansi(" after");
  EXPECT_EQ(shown.text, "before \x1b[32mgame\x1b[0m >look< after");
  EXPECT_EQ(shown.refreshes, 1);
  output.set_inner(nullptr);
  output.write_ansi("dropped");  // the window has gone: nothing to show, no crash
}

}  // namespace
