// Connects the telnet and tag parser to the dispatch: text runs go to the current output target,
// tagged items to process_tagged_data, the echo switches out as events for the command line, the
// bell to the main window. The connection manager owns the parser and hands it one of these as its sink.
// Given the main output's line filter, it tells the filter where each read pass begins and ends
// so the filter knows the server's text from the client's own and a prompt from a line.
#pragma once

#include "client/connection/server_line_filter.h"
#include "client/connection/telnet_parser_sink.h"
#include "client/dispatch/dispatch_router.h"

class dispatch_parser_bridge : public telnet_parser_sink {
 public:
  explicit dispatch_parser_bridge(dispatch_router& router, server_text_passes* lines = nullptr)
      : router_(router), lines_(lines) {}

  void begin_text_batch() override {
    if (lines_) lines_->begin_server_text();
    router_.begin_text_batch();
  }
  void end_text_batch() override {
    if (lines_) lines_->end_server_text();
    router_.end_text_batch();
  }
  void text_run(const char* bytes, int length) override { router_.output_target().write_ansi_text(bytes, length); }
  void tagged_item(const char* name, const char* data, int length) override {
    router_.process_tagged_data(name, data, length);
  }
  void hide_input() override { router_.events().publish(input_hidden_event{1}); }
  void show_input() override { router_.events().publish(input_hidden_event{0}); }
  void ring_bell() override { router_.window().ring_bell(); }

 private:
  dispatch_router& router_;
  server_text_passes* lines_;
};
