// The main window's parts, in the order the window creates them. The list is written once, in
// main_window_parts.cpp; the three parts the shell itself talks to are also kept by type.
#pragma once

#include <memory>
#include <vector>

#include "client/widgets/main_window_part.h"

class command_line_part;
class connection_part;
class main_output_part;

struct main_window_parts {
  std::vector<std::unique_ptr<main_window_part>> list;
  command_line_part* command_line = nullptr;
  main_output_part* main_output = nullptr;
  connection_part* connection = nullptr;

  template <typename Part>
  Part* add(std::unique_ptr<Part> part) {
    Part* raw = part.get();
    if (raw) list.push_back(std::move(part));
    return raw;
  }
};

struct client_context;

// context outlives the parts.
main_window_parts make_main_window_parts(client_context& context);
