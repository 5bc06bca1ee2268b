// The HTTP message processor on its own: the request it builds, and every response parsed whole,
// a byte at a time and split at every point, with the same calls recorded each way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/http_processor.h"
#include "tests/support/log_capture.h"

namespace {

// Records the calls in order; consecutive body pieces are joined, so the record does not depend on
// how the input was cut.
class recording_sink : public krel_http_processor_sink {
 public:
  std::vector<std::string> calls;
  int refuse_status = 0;  // message_received refuses this status

  void callback_connection_done(krel_http_data_processor_oline&) override { calls.push_back("done"); }
  int callback_message_received(krel_http_data_processor_oline& p) override {
    calls.push_back("headers " + std::to_string(p.status_code()) + " " + p.reason() + " v" +
                    std::to_string(p.http_version()) + " len " + std::to_string(p.content_length()) +
                    (p.chunked() ? " chunked" : "") + " type " + std::to_string(p.content_type()));
    return p.status_code() != refuse_status;
  }
  int callback_message_complete(krel_http_data_processor_oline&) override {
    calls.push_back("complete");
    return 1;
  }
  int callback_content_data_received(krel_http_data_processor_oline&, const unsigned char* data, int length) override {
    std::string piece(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    if (!calls.empty() && calls.back().rfind("body ", 0) == 0) {
      calls.back() += piece;
    } else {
      calls.push_back("body " + piece);
    }
    return 1;
  }
  int callback_content_body_get_tx_data(krel_http_data_processor_oline&, unsigned char*, int) override { return -1; }
};

struct outcome {
  std::vector<std::string> calls;
  int last_result = 1;  // of the last receive_data call
  int end_of_stream = -2;
  bool operator==(const outcome& o) const {
    return calls == o.calls && last_result == o.last_result && end_of_stream == o.end_of_stream;
  }
};

std::string joined(const outcome& o) {
  std::string out;
  for (const auto& c : o.calls) out += "[" + c + "] ";
  return out + "result " + std::to_string(o.last_result) + " eos " + std::to_string(o.end_of_stream);
}

// Feeds the pieces (cut at the given points) to a processor that sent a GET with close requested.
outcome feed(const std::string& response, const std::vector<size_t>& cuts, bool end_stream) {
  recording_sink sink;
  krel_http_data_processor_oline processor(&sink);
  processor.set_close_requested(true);
  processor.start_http_GET("example.test", "/x");
  char drain[4096];
  while (processor.get_tx_data(drain, sizeof drain) > 0) {
  }
  outcome o;
  size_t start = 0;
  std::vector<size_t> points = cuts;
  points.push_back(response.size());
  for (size_t end : points) {
    if (end <= start && end != response.size()) continue;
    if (end > start) {
      o.last_result = processor.receive_data(response.data() + start, static_cast<int>(end - start));
      if (o.last_result != 1) break;
    }
    start = end;
  }
  if (end_stream && o.last_result == 1) o.end_of_stream = processor.receive_end_of_stream();
  o.calls = sink.calls;
  return o;
}

// Whole, a byte at a time, and cut at every single point: all the same.
outcome feed_every_way(const std::string& response, bool end_stream) {
  outcome whole = feed(response, {}, end_stream);
  std::vector<size_t> bytes;
  for (size_t i = 1; i < response.size(); ++i) bytes.push_back(i);
  outcome bytewise = feed(response, bytes, end_stream);
  EXPECT_EQ(joined(bytewise), joined(whole)) << "byte at a time";
  for (size_t i = 1; i < response.size(); ++i) {
    outcome split = feed(response, {i}, end_stream);
    EXPECT_EQ(joined(split), joined(whole)) << "split at " << i;
    if (!(split == whole)) break;
  }
  return whole;
}

struct response_case {
  const char* name;
  std::string response;
  bool end_stream;
  std::vector<std::string> calls;
  int last_result;
  int end_of_stream;
};

}  // namespace

TEST(HttpProcessorRequest, GetRequestLinesAndPercentEscapes) {
  krel_http_data_processor_oline processor(nullptr);
  processor.set_close_requested(true);
  ASSERT_TRUE(processor.start_http_GET("web.example.test", std::string("/sound pack/caf\xe9.ogg").c_str()));
  char buffer[1024];
  int n = processor.get_tx_data(buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)),
            "GET /sound%20pack/caf%e9.ogg HTTP/1.1\r\nHost: web.example.test\r\nContent-Length: 0\r\n"
            "Accept-Encoding: identity\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(processor.get_tx_data(buffer, sizeof buffer), 0);
}

TEST(HttpProcessorRequest, OptionsCredentialsAndEmptyPath) {
  krel_http_data_processor_oline processor(nullptr);
  processor.set_force_http10(true);
  processor.set_expect_continue(true);
  processor.set_credentials("Aladdin", "open sesame");
  ASSERT_TRUE(processor.start_http_GET("h", ""));
  char buffer[1024];
  int n = processor.get_tx_data(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)),
            "GET / HTTP/1.0\r\nHost: h\r\nContent-Length: 0\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
            "Accept-Encoding: identity\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n");
}

TEST(HttpProcessorRequest, SecondRequestBeforeTheAnswerIsRefused) {
  log_capture log;
  recording_sink sink;
  krel_http_data_processor_oline processor(&sink);
  ASSERT_TRUE(processor.start_http_GET("h", "/a"));
  EXPECT_FALSE(processor.start_http_GET("h", "/b"));
  EXPECT_NE(log.text().find("Error in krel_http_data_processor_oline, attempt to 'start_http_GET' without completing "
                            "previous message."),
            std::string::npos)
      << log.text();
  std::string response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  EXPECT_EQ(processor.receive_data(response.data(), static_cast<int>(response.size())), 1);
  EXPECT_TRUE(processor.start_http_GET("h", "/b")) << "the first answer is complete";
}

TEST(HttpProcessorResponse, ResponsesParseTheSameHoweverTheyAreCut) {
  const std::vector<response_case> cases = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: audio/ogg\r\n\r\nhello", false,
       {"headers 200 OK v11 len 5 type 99", "body hello", "complete", "done"}, 0, -2},
      {"lf only", "HTTP/1.1 200 OK\nContent-Length: 5\nContent-Type: text/plain; charset=x\n\nhello", false,
       {"headers 200 OK v11 len 5 type 1", "body hello", "complete", "done"}, 0, -2},
      {"chunked with extensions",
       "HTTP/1.1 200 Fine Thanks\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\n"
       "6\r\n world\r\n0\r\n\r\n",
       false, {"headers 200 Fine Thanks v11 len -1 chunked type 0", "body hello world", "complete", "done"}, 0, -2},
      {"chunked spec example", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n", false,
       {"headers 200 OK v11 len -1 chunked type 0", "body abcde", "complete", "done"}, 0, -2},
      {"continue then ok", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", false,
       {"headers 100 Continue v11 len -1 type 0", "complete", "headers 200 OK v11 len 3 type 0", "body abc",
        "complete", "done"},
       0, -2},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, {"headers 204 No Content v11 len -1 type 0", "complete", "done"},
       0, -2},
      {"until close", "HTTP/1.0 200 OK\r\n\r\nstream of bytes", true,
       {"headers 200 OK v10 len -1 type 0", "body stream of bytes", "complete", "done"}, 1, 1},
      {"empty lines first", "\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false,
       {"headers 404 Not Found v11 len 0 type 0", "complete", "done"}, 0, -2},
      {"cut short with length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly this", true,
       {"headers 200 OK v11 len 50 type 0", "body only this"}, 1, 0},
      {"cut short in chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n12345", true,
       {"headers 200 OK v11 len -1 chunked type 0", "body 12345"}, 1, 0},
      {"cut short in headers", "HTTP/1.1 200 OK\r\nContent-Le", true, {}, 1, 0},
      {"odd version", "HTTP/2 200 OK\r\nContent-Length: 1\r\n\r\nx", false,
       {"headers 200 OK v20 len 1 type 0", "body x", "complete", "done"}, 0, -2},
      // An empty reason phrase is allowed, with or without the blank after the code.
      {"empty reason", "HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nok", false,
       {"headers 200  v11 len 2 type 0", "body ok", "complete", "done"}, 0, -2},
      {"no reason", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", false,
       {"headers 200  v11 len 2 type 0", "body ok", "complete", "done"}, 0, -2},
      {"no reason lf only", "HTTP/1.0 404\n\nmissing", true, {"headers 404  v10 len -1 type 0", "body missing", "complete", "done"},
       1, 1},
      {"questionable connection", "HTTP/1.1 200 OK\r\nConnection: upgrade, close\r\nContent-Length: 1\r\n\r\nx", false,
       {"headers 200 OK v11 len 1 type 0", "body x", "complete", "done"}, 0, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcome o = feed_every_way(c.response, c.end_stream);
    EXPECT_EQ(o.calls, c.calls) << joined(o);
    EXPECT_EQ(o.last_result, c.last_result);
    EXPECT_EQ(o.end_of_stream, c.end_of_stream);
  }
}

TEST(HttpProcessorResponse, ProtocolErrorsFailWithTheirNotices) {
  struct error_case {
    const char* name;
    std::string response;
    const char* notice;
  };
  std::string many_headers = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 300; ++i) many_headers += "X-Filler: " + std::to_string(i) + "\r\n";
  const std::vector<error_case> cases = {
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "got bad content length, line: Content-Length: -5"},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", "got bad content length"},
      {"no status", "HTTP/1.1 abc OK\r\n\r\n", "failed to parse response line 'HTTP/1.1 abc OK'."},
      {"no code", "HTTP/1.1\r\n\r\n", "failed to parse response line 'HTTP/1.1'."},
      {"blank instead of code", "HTTP/1.1 \r\nContent-Length: 0\r\n\r\n", "failed to parse response line"},
      {"code glued to reason", "HTTP/1.1 200OK\r\n\r\n", "failed to parse response line 'HTTP/1.1 200OK'."},
      {"request line", "GET / HTTP/1.1\r\n\r\n", "failed to parse response line"},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n", "bad chunk size line: zz"},
      {"empty chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\n", "bad chunk size line"},
      {"overflowing chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffff\r\nabc",
       "bad chunk size line: fffffffffffffffffff"},
      {"chunk without line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n",
       "chunk data not followed by a line end: def"},
      {"missing content type", "HTTP/1.1 200 OK\r\nContent-Type:\r\n\r\n", "got bad content type line"},
      {"missing connection", "HTTP/1.1 200 OK\r\nConnection: ;\r\n\r\n", "got bad 'Connection' line"},
      {"missing coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n\r\n", "got bad transfer encoding line"},
      {"too many headers", many_headers, "too many header lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    outcome o = feed(c.response, {}, false);
    EXPECT_EQ(o.last_result, -1) << joined(o);
    EXPECT_NE(log.text().find(c.notice), std::string::npos) << log.text();
    std::vector<size_t> bytes;
    for (size_t i = 1; i < c.response.size(); ++i) bytes.push_back(i);
    EXPECT_EQ(feed(c.response, bytes, false).last_result, -1) << "byte at a time";
  }
}

TEST(HttpProcessorResponse, AFailedProcessorRefusesEverything) {
  recording_sink sink;
  sink.refuse_status = 404;
  krel_http_data_processor_oline processor(&sink);
  ASSERT_TRUE(processor.start_http_GET("h", "/"));
  std::string response = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nnop";
  EXPECT_EQ(processor.receive_data(response.data(), static_cast<int>(response.size())), -1);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"headers 404 Not Found v11 len 3 type 0"}) << "no body after a refusal";
  EXPECT_TRUE(processor.failed());
  char buffer[16];
  EXPECT_EQ(processor.get_tx_data(buffer, sizeof buffer), -1);
  EXPECT_EQ(processor.receive_data("x", 1), -1);
  EXPECT_FALSE(processor.start_http_GET("h", "/"));
}

TEST(HttpProcessorResponse, VersionTextsAndHeaderNamesNeedTheirBlank) {
  log_capture log;
  EXPECT_EQ(krel_http_data_processor_oline::try_extract_http_version_number("HTTP/1.0"), 10);
  EXPECT_EQ(krel_http_data_processor_oline::try_extract_http_version_number("HTTP/1.1"), 11);
  EXPECT_EQ(krel_http_data_processor_oline::try_extract_http_version_number("HTTP/3"), 20);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(krel_http_data_processor_oline::try_extract_http_version_number("HTTP/x.y"), 20);
  EXPECT_NE(log.text().find("got bad http version 'HTTP/x.y'."), std::string::npos);

  // "Content-Length:5" is not the header, so the body runs to the connection's end.
  outcome o = feed("HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\nabcdefgh", {}, true);
  EXPECT_EQ(o.calls, (std::vector<std::string>{"headers 200 OK v11 len -1 type 0", "body abcdefgh", "complete", "done"}));
}
