// HTTP peers for the downloader and updater tests, each a child process on 127.0.0.1 ended by its
// pid: the distribution's lighttpd on a listening socket the test made (so the port is never
// guessed), and the scripted hostile server beside this file. Plus small file and zlib helpers.
#pragma once

#include <sys/types.h>

#include <string>

class http_peer {
 public:
  http_peer() = default;
  ~http_peer() { stop(); }
  http_peer(const http_peer&) = delete;
  http_peer& operator=(const http_peer&) = delete;

  // Serves docroot; work_dir holds the generated configuration and logs.
  bool start_lighttpd(const std::string& docroot, const std::string& work_dir);
  // Serves docroot with the misbehaviours of hostile_http_server.py.
  bool start_hostile(const std::string& docroot);
  void stop();

  int port = 0;
  pid_t pid = -1;

 private:
  bool wait_until_answering(int timeout_ms);
};

bool write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The data compressed with a gzip header, or with a zlib header when gzip is false.
std::string compress_bytes(const std::string& data, bool gzip);
std::string pattern_bytes(size_t count, unsigned seed);
