// Records what the parser emits as readable lines, so tests compare whole streams at once.
#pragma once

#include <string>
#include <vector>

#include "client/connection/telnet_parser_sink.h"
#include "client/connection/telnet_protocol_parser.h"

class recording_parser_sink : public telnet_parser_sink {
 public:
  void begin_text_batch() override { events.push_back("begin"); }
  void end_text_batch() override { events.push_back("end"); }
  void text_run(const char* bytes, int length) override {
    runs.push_back(length);
    events.push_back("text:" + std::string(bytes, static_cast<size_t>(length)));
  }
  void tagged_item(const char* name, const char* data, int length) override {
    events.push_back("tag:" + std::string(name) + "=" + std::string(data, static_cast<size_t>(length)) + "/" +
                     std::to_string(length));
  }
  void hide_input() override { events.push_back("hide"); }
  void show_input() override { events.push_back("show"); }
  void ring_bell() override { events.push_back("bell"); }

  // The stream without batch marks and with adjacent text runs joined: what the user sees,
  // whatever the chunking was.
  std::vector<std::string> stream() const {
    std::vector<std::string> out;
    for (const auto& event : events) {
      if (event == "begin" || event == "end") continue;
      if (event.rfind("text:", 0) == 0 && !out.empty() && out.back().rfind("text:", 0) == 0) {
        out.back() += event.substr(5);
      } else {
        out.push_back(event);
      }
    }
    return out;
  }

  std::vector<std::string> events;
  std::vector<int> runs;
};

inline std::string bytes_of(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Feeds text through the tagged (or plain) entry point in one call.
inline void feed(telnet_protocol_parser& parser, const std::string& text, bool tagged = true) {
  if (tagged) parser.process_tagged_rx_text(text.data(), static_cast<int>(text.size()));
  else parser.process_plain_rx_text(text.data(), static_cast<int>(text.size()));
}
