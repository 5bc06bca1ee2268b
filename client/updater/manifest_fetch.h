// Fetching the server's compressed file list: inflated as it arrives (gzip or zlib, told apart
// by the header), split into lines and parsed into records, with bounds on everything the server
// controls.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/updater/manifest.h"

struct krel_manifest_limits {
  int64_t max_compressed_bytes = 16 * 1024 * 1024;
  int64_t max_inflated_bytes = 64 * 1024 * 1024;
  int64_t max_records = 200000;
  int64_t time_limit_ms = 300000;
};

// Feeds compressed pieces in and collects the records. A bad line, a corrupt stream or a list
// beyond the limits fails it; once failed, the records are gone and every call fails.
class krel_manifest_inflater {
 public:
  static constexpr int output_area_bytes = 64 * 1024;
  static constexpr int max_line_chars = 5999;

  explicit krel_manifest_inflater(const krel_manifest_limits& limits);
  ~krel_manifest_inflater();
  krel_manifest_inflater(const krel_manifest_inflater&) = delete;
  krel_manifest_inflater& operator=(const krel_manifest_inflater&) = delete;

  // 1 when the piece was taken, 0 on failure.
  int feed(const unsigned char* data, int length);
  // All bytes arrived: parses a last line without a line feed. 1 when the list is whole.
  int finish();

  bool failed() const { return failed_; }
  std::vector<krel_manifest_record>& records() { return records_; }

 private:
  int fail(const char* text);
  bool take_output(const unsigned char* data, size_t count);
  bool end_line();

  krel_manifest_limits limits_;
  z_stream stream_{};
  bool stream_ready_ = false;
  bool stream_ended_ = false;
  bool failed_ = false;
  int64_t inflated_bytes_ = 0;
  std::string line_;
  std::vector<krel_manifest_record> records_;
  unsigned char output_[output_area_bytes];
};

// Downloads path from host:port and fills records. Returns the record count, or -1.
int http_fetch_remote_manifest_data(const char* host, int port, const char* path,
                                    std::vector<krel_manifest_record>* records,
                                    const krel_manifest_limits& limits = krel_manifest_limits());
