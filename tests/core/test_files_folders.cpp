// Folder creation, the writeable-folder probe, file status and the URL opener.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/files.h"
#include "core/string_buffer.h"
#include "tests/support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// Runs each test inside a fresh temporary folder, so relative paths land there.
class FilesInTempDir : public ::testing::Test {
 protected:
  // If the current folder cannot be read or the temporary folder cannot be entered, the ASSERTs
  // end SetUp and the test body never runs with relative paths pointing somewhere else. The
  // 4096-byte buffer is handed to krel_getcwd with its size.
  void SetUp() override {
    char old[4096];
    ASSERT_EQ(krel_getcwd(old, sizeof old), 1);
    previous_ = old;
    ASSERT_EQ(krel_chdir(dir_.path().c_str()), 1);
  }
  // Goes back to the saved folder; the return value is ignored because the test is over.
  void TearDown() override { krel_chdir(previous_.c_str()); }

  temp_dir dir_;
  std::string previous_;
};

bool is_dir(const std::string& p) { return fs::is_directory(p); }

}  // namespace

TEST_F(FilesInTempDir, RecursiveMkdirCreatesFoldersUpToTheLastSeparator) {
  struct mkdir_case {
    const char* path;
    const char* folders_made;  // ';'-separated, relative to the test folder
    const char* not_made;
  };
  // The cases mix '/' and '\\', doubled separators and a trailing separator. The last part after
  // the final separator ("file.txt") must not be created, and repeating an existing path must
  // still return 1.
  const mkdir_case cases[] = {
      {"one/two/file.txt", "one;one/two", "one/two/file.txt"},
      {"three/four/", "three;three/four", ""},
      {"C:\\five\\six\\", "C:/five;C:/five/six", ""},
      {"seven//eight\\\\nine/", "seven/eight/nine", ""},
      {"one/two/", "one/two", ""},  // already there: not an error
  };
  fs::create_directory("C:");  // the drive, here an ordinary folder
  for (const auto& c : cases) {
    krel_string_buffer error;
    // On failure the error buffer names what failed, so the message shows it next to the path.
    EXPECT_EQ(krel_recursive_mkdir(c.path, 0700, &error), 1) << c.path << ": " << error.text();
    std::string made = c.folders_made;
    size_t start = 0;
    // Splits folders_made on ';'. Using <= checks the last part, which has no ';' after it: for
    // "one;one/two", end = 3 gives "one" and start = 4, then npos gives "one/two" and start = 12,
    // which ends the loop.
    while (start <= made.size()) {
      size_t end = made.find(';', start);
      if (end == std::string::npos) end = made.size();
      EXPECT_TRUE(is_dir(made.substr(start, end - start))) << c.path << " -> " << made.substr(start, end - start);
      start = end + 1;
    }
    // An empty not_made means this case has nothing that must stay absent.
    if (*c.not_made) {
      EXPECT_FALSE(fs::exists(c.not_made)) << c.path;
    }
  }
  // An absolute path works from the root.
  std::string absolute = dir_.path() + "/abs/olute/";
  // A null error buffer is accepted when the call succeeds.
  EXPECT_EQ(krel_recursive_mkdir(absolute.c_str(), 0700, nullptr), 1);
  EXPECT_TRUE(is_dir(dir_.path() + "/abs/olute"));
}

TEST_F(FilesInTempDir, RecursiveMkdirThroughAFileFailsAndNamesThePrefix) {
  std::ofstream("plain") << "x";
  krel_string_buffer error;
  // The error names the prefix that could not be made, "plain", the file in the way, not the whole
  // path.
  EXPECT_EQ(krel_recursive_mkdir("plain/inner/", 0700, &error), 0);
  EXPECT_STREQ(error.text(), "plain");
  log_capture log;
  // A null path returns 0 and writes its error to the log, since there is no error buffer.
  EXPECT_EQ(krel_recursive_mkdir(nullptr, 0700, nullptr), 0);
  EXPECT_NE(log.text().find("Error in krel_recursive_mkdir(), NULL path."), std::string::npos);
}

TEST_F(FilesInTempDir, WriteableCheckCreatesTheFolderAndLeavesNoProbe) {
  krel_string_buffer error;
  ASSERT_EQ(krel_create_and_check_writeable_directory("made/here", 0700, &error), 1) << error.text();
  EXPECT_TRUE(is_dir("made/here"));
  // An empty folder shows the file used to test writing was removed again.
  EXPECT_TRUE(fs::is_empty("made/here"));
  // An empty path succeeds and, as the count below shows, creates nothing beside "made".
  ASSERT_EQ(krel_create_and_check_writeable_directory("", 0700, &error), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // only "made"

  std::ofstream("blocker") << "x";
  krel_string_buffer failure;
  // Here too the failure names the blocking file "blocker", not "blocker/sub".
  EXPECT_EQ(krel_create_and_check_writeable_directory("blocker/sub", 0700, &failure), 0);
  EXPECT_STREQ(failure.text(), "blocker");
}

TEST_F(FilesInTempDir, FileInfoTellsFilesFromFolders) {
  std::ofstream("data.bin") << "12345";
  krel_file_info info;
  ASSERT_EQ(krel_filename_get_file_info("data.bin", &info), 1);
  EXPECT_TRUE(info.is_file);
  EXPECT_FALSE(info.is_folder);
  EXPECT_EQ(info.size, 5);
  EXPECT_GT(info.modified, 1600000000);
  // "." is the test folder itself, so it reads as a folder.
  ASSERT_EQ(krel_filename_get_file_info(".", &info), 1);
  EXPECT_TRUE(info.is_folder);
  // A missing path returns 0 and leaves no file information.
  EXPECT_EQ(krel_filename_get_file_info("missing", &info), 0);
  log_capture log;
  // A null destination returns 0 and is reported in the log.
  EXPECT_EQ(krel_filename_get_file_info("data.bin", nullptr), 0);
  EXPECT_NE(log.text().find("Error in krel_filename_get_file_info(), NULL dest."), std::string::npos);
}

TEST_F(FilesInTempDir, ThinWrappersReportFailure) {
  std::ofstream("gone") << "x";
  EXPECT_EQ(krel_remove("gone"), 1);
  // The second removal finds nothing and returns 0.
  EXPECT_EQ(krel_remove("gone"), 0);
  EXPECT_EQ(krel_chdir("no/such/folder"), 0);
  char tiny[2];
  // The temporary folder's path does not fit in 2 bytes, so krel_getcwd returns 0.
  EXPECT_EQ(krel_getcwd(tiny, sizeof tiny), 0);
}

TEST_F(FilesInTempDir, UrlWithoutSchemeOpensWithHttpInFront) {
  std::string recorder = dir_.file("recorder.sh");
  std::string record = dir_.file("opened.txt");
  // The script writes its first argument to a .part file and renames it, so the file appears only
  // when complete and the poll below never reads half a line.
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << record << ".part' && mv '" << record
                          << ".part' '" << record << "'\n";
  fs::permissions(recorder, fs::perms::owner_all);
  // The opener is replaced for this test and reset with nullptr at the end.
  krel_http_fork_set_opener(recorder.c_str());
  for (const char* url : {"example.test/page?a=1;b=$(x)", "https://example.test/x"}) {
    fs::remove(record);
    EXPECT_EQ(krel_http_fork(url), 1);
    // The opener may finish after krel_http_fork returns, so the test waits up to 500 × 10 ms = 5
    // s for the record.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) usleep(10000);
    std::ifstream in(record);
    std::string opened;
    std::getline(in, opened);
    std::string expected = std::string(url).find("://") == std::string::npos ? std::string("http://") + url : url;
    EXPECT_EQ(opened, expected);
  }
  krel_http_fork_set_opener(nullptr);
}
