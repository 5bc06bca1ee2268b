// The blocking downloader against real peers on 127.0.0.1: lighttpd for the normal path, the
// scripted hostile server for wrong answers, cut bodies, silence and trickles.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/clock.h"
#include "http/http_downloader.h"
#include "tests/http/http_peers.h"
#include "tests/support/log_capture.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int collect(void* user, const unsigned char* data, int length) {
  static_cast<std::string*>(user)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return 1;
}

struct progress_record {
  std::vector<std::pair<int64_t, int64_t>> calls;
};

void record_progress(void* user, int64_t received, int64_t expected) {
  static_cast<progress_record*>(user)->calls.emplace_back(received, expected);
}

int unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class HttpDownloader : public ::testing::Test {
 protected:
  // A hostile server whose docroot holds the file "f.bin" served with the given misbehaviour.
  void start_hostile(const std::string& mode) {
    write_file(site.file("f.bin"), body);
    if (!mode.empty()) write_file(site.file("f.bin.mode"), mode + "\n");
    ASSERT_TRUE(peer.start_hostile(site.path()));
    ASSERT_EQ(downloader.set_connection("127.0.0.1", peer.port, nullptr), 1);
  }

  temp_dir site;
  temp_dir out;
  http_peer peer;
  krel_http_downloader downloader;
  std::string body = pattern_bytes(20000, 7);
};

}  // namespace

TEST_F(HttpDownloader, LighttpdServesFilesIntoAFileAndThroughTheCallback) {
  temp_dir work;
  write_file(site.file("sound one.ogg"), body);
  ASSERT_TRUE(peer.start_lighttpd(site.path(), work.path()));
  ASSERT_EQ(downloader.set_connection("127.0.0.1", peer.port, nullptr), 1);
  progress_record progress;
  downloader.set_progress_callback(record_progress);
  downloader.set_user_data(&progress);

  std::string destination = out.file("copy.ogg");
  ASSERT_EQ(downloader.download("127.0.0.1", "/sound one.ogg", destination.c_str()), 1);
  EXPECT_EQ(read_file(destination), body);
  EXPECT_EQ(downloader.last_status(), 200);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.front(), std::make_pair(int64_t{0}, int64_t{20000}));
  EXPECT_EQ(progress.calls.back(), std::make_pair(int64_t{20000}, int64_t{20000}));

  std::string collected;
  krel_http_downloader callback_form;
  ASSERT_EQ(callback_form.set_connection("127.0.0.1", peer.port, nullptr), 1);
  callback_form.set_data_callback(collect);
  callback_form.set_user_data(&collected);
  ASSERT_EQ(callback_form.download("127.0.0.1", "/sound one.ogg"), 1);
  EXPECT_EQ(collected, body);

  log_capture log;
  EXPECT_EQ(callback_form.download("127.0.0.1", "/missing.ogg"), 0);
  EXPECT_TRUE(contains(log.text(), "download failed in callback mode.")) << log.text();
}

TEST_F(HttpDownloader, HostileAnswersInFileForm) {
  struct hostile_case {
    const char* mode;
    int result;
    bool file_kept_old;  // the previous destination is untouched
    bool file_is_body;   // the destination holds the whole body
    const char* notice;
  };
  const std::vector<hostile_case> cases = {
      {"status 404", 0, true, false, "download failed for file '"},
      {"status 301", 0, true, false, "download failed for file '"},
      {"status 500", 0, true, false, "download failed for file '"},
      {"truncated", 0, false, false, "blocking read failed, unknown file state.  Deleting file."},
      {"close", 1, false, true, ""},
      {"chunked", 1, false, true, ""},
      {"emptyreason", 1, false, true, ""},
      {"noreason", 1, false, true, ""},
      {"badchunk", 0, false, false, "bad chunk size line: zz"},
      {"hugechunk", 0, false, false, "bad chunk size line: fffffffffffffffffff"},
  };
  write_file(site.file("f.bin"), body);
  ASSERT_TRUE(peer.start_hostile(site.path()));
  ASSERT_EQ(downloader.set_connection("127.0.0.1", peer.port, nullptr), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    write_file(site.file("f.bin.mode"), std::string(c.mode) + "\n");
    std::string destination = out.file("dest.bin");
    write_file(destination, "old contents");
    log_capture log;
    EXPECT_EQ(downloader.download("127.0.0.1", "/f.bin", destination.c_str()), c.result);
    if (c.file_kept_old) {
      EXPECT_EQ(read_file(destination), "old contents");
    } else if (c.file_is_body) {
      EXPECT_EQ(read_file(destination), body);
    } else {
      EXPECT_FALSE(file_exists(destination)) << "no partial file is left";
    }
    EXPECT_TRUE(contains(log.text(), c.notice)) << log.text();
  }
}

TEST_F(HttpDownloader, BodiesLongerThanAllowedAreCutOffAndFail) {
  start_hostile("oversize");
  std::string destination = out.file("dest.bin");
  log_capture log;
  downloader.set_max_body_bytes(static_cast<int64_t>(body.size()));
  EXPECT_EQ(downloader.download("127.0.0.1", "/f.bin", destination.c_str()), 0);
  EXPECT_TRUE(contains(log.text(), "server announced 21000 bytes where at most 20000 were expected")) << log.text();
  EXPECT_FALSE(file_exists(destination));

  // Without a length the bound is met while the body arrives.
  write_file(site.file("f.bin.mode"), "close\n");
  downloader.set_max_body_bytes(1000);
  EXPECT_EQ(downloader.download("127.0.0.1", "/f.bin", destination.c_str()), 0);
  EXPECT_TRUE(contains(log.text(), "more than the 1000 bytes expected arrived")) << log.text();
  EXPECT_FALSE(file_exists(destination));
}

TEST_F(HttpDownloader, AServerThatNeverAnswersFailsAfterTheReadLimit) {
  start_hostile("silent");
  log_capture log;
  auto start = std::chrono::steady_clock::now();
  std::string collected;
  downloader.set_data_callback(collect);
  downloader.set_user_data(&collected);
  EXPECT_EQ(downloader.download("127.0.0.1", "/f.bin"), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 4.5);
  EXPECT_LT(seconds, 30.0);
  EXPECT_TRUE(contains(log.text(), "blocking read failed, not all bytes read.")) << log.text();
}

TEST_F(HttpDownloader, ATrickleIsCutByTheTransferLimit) {
  start_hostile("drip");
  log_capture log;
  downloader.set_time_limit_ms(1500);
  auto start = std::chrono::steady_clock::now();
  std::string destination = out.file("dest.bin");
  EXPECT_EQ(downloader.download("127.0.0.1", "/f.bin", destination.c_str()), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(contains(log.text(), "transfer took too long, giving up.")) << log.text();
  EXPECT_FALSE(file_exists(destination));
}

TEST_F(HttpDownloader, ArgumentAndConnectFailures) {
  log_capture log;
  EXPECT_EQ(downloader.set_connection(nullptr, 80, nullptr), 0);
  EXPECT_EQ(downloader.download(nullptr, "/", "x"), 0);
  EXPECT_EQ(downloader.download("h", nullptr, "x"), 0);
  EXPECT_EQ(downloader.download("h", "/", nullptr), 0);
  EXPECT_EQ(downloader.download("h", "/"), 0);
  std::string text = log.text();
  EXPECT_TRUE(contains(text, "Error in krel_http_downloader::set_connection(), NULL host name."));
  EXPECT_TRUE(contains(text, "Error in krel_http_downloader::download(), NULL host."));
  EXPECT_TRUE(contains(text, "Error in krel_http_downloader::download(), NULL path."));
  EXPECT_TRUE(contains(text, "Error in krel_http_downloader::download(), NULL destination file name."));
  EXPECT_TRUE(contains(text, "NULL destination file name and NULL download data callback."));

  std::string collected;
  downloader.set_data_callback(collect);
  EXPECT_EQ(downloader.download("h", "/", "x"), 0);
  EXPECT_TRUE(contains(log.text(), "attempt to do file based download after setting data callback."));

  ASSERT_EQ(downloader.set_connection("127.0.0.1", unused_port(), nullptr), 1);
  downloader.set_user_data(&collected);
  EXPECT_EQ(downloader.download("127.0.0.1", "/"), 0);
  EXPECT_TRUE(contains(log.text(), "Error in krel_http_downloader::download(), connect failed.")) << log.text();
}
