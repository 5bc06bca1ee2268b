/*
 * Turns the server's gzip or zlib compressed file list into records while the HTTP body arrives.
 * feed_piece passes each body piece to feed, which inflates it into a reused 64 KiB output area.
 * take_output then counts the inflated bytes, splits them at line feeds and hands each line to
 * end_line for parsing into records_. Every failure goes through fail, which clears the collected
 * state and makes all later calls fail. finish must follow the last piece: it checks that the
 * stream ended and parses a final line that has no line feed.
 */
#include "client/updater/manifest_fetch.h"

#include <cinttypes>
#include <memory>

#include "core/log.h"
#include "core/string_buffer.h"
#include "http/http_downloader.h"

namespace {

constexpr int subsystem = krel_subsystem_updater;

}  // namespace

krel_manifest_inflater::krel_manifest_inflater(const krel_manifest_limits& limits) : limits_(limits) {
  // 15 + 32: the largest window, with the gzip or zlib header recognised by itself.
  stream_ready_ = inflateInit2(&stream_, 15 + 32) == Z_OK;
  if (!stream_ready_) fail("Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?");
}

krel_manifest_inflater::~krel_manifest_inflater() {
  // inflateEnd runs only when inflateInit2 succeeded; the stream has nothing to release otherwise.
  if (stream_ready_) inflateEnd(&stream_);
}

int krel_manifest_inflater::fail(const char* text) {
  // Only the first failure raises a notice; later failures, and callers passing null, stay silent.
  if (!failed_ && text) library_code_notify(text, krel_notice_softfail, subsystem);
  failed_ = true;
  records_.clear();
  line_.clear();
  return 0;
}

bool krel_manifest_inflater::end_line() {
  krel_manifest_record record;
  manifest_line_kind kind = parse_manifest_line("downloaded data", line_, &record);
  line_.clear();
  // parse_manifest_line has already raised its notices, so fail gets no text. Its 0 converts to
  // false.
  if (kind == manifest_line_kind::error) return fail(nullptr);
  if (kind == manifest_line_kind::record) {
    // The limit is checked before each push. With max_records 200000, the 200001st record fails
    // the whole list.
    if (static_cast<int64_t>(records_.size()) >= limits_.max_records) {
      krel_string_buffer text("Error in http_fetch_remote_manifest_data::download_data_callback(), more than ");
      text.appendf("%" PRId64 " records in the list, refusing it.", limits_.max_records);
      return fail(text.text());
    }
    records_.push_back(std::move(record));
  }
  return true;
}

bool krel_manifest_inflater::take_output(const unsigned char* data, size_t count) {
  // Counts output before splitting it, so a list exceeding max_inflated_bytes by a single byte is
  // refused even though that piece has not been parsed.
  inflated_bytes_ += static_cast<int64_t>(count);
  if (inflated_bytes_ > limits_.max_inflated_bytes) {
    krel_string_buffer text("Error in http_fetch_remote_manifest_data::download_data_callback(), list inflates beyond ");
    text.appendf("%" PRId64 " bytes, refusing it.", limits_.max_inflated_bytes);
    return fail(text.text());
  }
  for (size_t i = 0; i < count; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!end_line()) return false;
    } else if (line_.size() < static_cast<size_t>(max_line_chars)) {
      line_ += c;  // the rest of an over-long line is dropped
    }
  }
  return true;
}

int krel_manifest_inflater::feed(const unsigned char* data, int length) {
  if (failed_) return 0;
  // A zero or negative length is accepted as no data. After Z_STREAM_END, later pieces are
  // accepted and ignored.
  if (length <= 0 || stream_ended_) return 1;  // bytes after the end of the stream are ignored
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = static_cast<uInt>(length);
  while (true) {
    stream_.next_out = output_;
    stream_.avail_out = sizeof output_;
    int result = inflate(&stream_, Z_NO_FLUSH);
    // The output area is reused on every pass, so produced must be consumed before the next
    // inflate call.
    size_t produced = sizeof output_ - stream_.avail_out;
    // Z_BUF_ERROR is not fatal here: inflate could not progress and is waiting for more input.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      return fail("Error in http_fetch_remote_manifest_data::download_data_callback(), ZLip inflate failed?");
    }
    if (produced && !take_output(output_, produced)) return 0;
    if (result == Z_STREAM_END) {
      stream_ended_ = true;
      return 1;
    }
    // The loop continues only while inflate filled the whole output area, since more output may be
    // pending. For example, a small piece that inflates to 150 KiB takes three passes: 64, 64 and
    // 22 KiB.
    if (result == Z_BUF_ERROR || (stream_.avail_in == 0 && stream_.avail_out != 0)) return 1;
  }
}

int krel_manifest_inflater::finish() {
  if (failed_) return 0;
  if (!stream_ended_) {
    // A list cut short would end in a cut name, which is a different file.
    return fail("Error in http_fetch_remote_manifest_data::download_data_callback(), compressed list ends early.");
  }
  // A final line with no line feed is still parsed, and it can still fail the list.
  if (!line_.empty() && !end_line()) return 0;
  return 1;
}

namespace {

int feed_piece(void* user_data, const unsigned char* data, int length) {
  // user_data is the inflater set in http_fetch_remote_manifest_data; a 0 from feed goes back to
  // the downloader.
  return static_cast<krel_manifest_inflater*>(user_data)->feed(data, length);
}

}  // namespace

int http_fetch_remote_manifest_data(const char* host, int port, const char* path,
                                    std::vector<krel_manifest_record>* records, const krel_manifest_limits& limits) {
  // Cleared first, so every -1 return leaves records empty.
  records->clear();
  // On the heap, which keeps the 64 KiB output area off the calling thread's stack.
  auto inflater = std::make_unique<krel_manifest_inflater>(limits);
  if (inflater->failed()) return -1;
  // Declared after the inflater so that it is destroyed first, so the data callback never runs on
  // a freed inflater.
  auto downloader = std::make_unique<krel_http_downloader>();
  if (!downloader->set_connection(host, port, nullptr)) return -1;
  downloader->set_data_callback(feed_piece);
  downloader->set_user_data(inflater.get());
  downloader->set_max_body_bytes(limits.max_compressed_bytes);
  downloader->set_time_limit_ms(limits.time_limit_ms);
  // Both steps must succeed: the HTTP transfer, then finish confirming a complete stream.
  if (!downloader->download(host, path) || !inflater->finish()) return -1;
  *records = std::move(inflater->records());
  // The count fits an int, since records cannot exceed limits.max_records.
  return static_cast<int>(records->size());
}
