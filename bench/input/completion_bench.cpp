// Tab completion's cost on the server text path (one typical line into a full word list) and at
// the key (the matches of a short prefix over 500 lines and 100 sent commands).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "client/input/word_completion.h"

namespace {

std::vector<std::string> sample_lines() {
  std::vector<std::string> lines;
  const char* words[] = {"guard", "goblin", "golden", "gate", "market", "stone", "Cobbles", "lantern", "thousand",
                         "tells", "you", "the", "and", "arrives", "from", "north", "glances", "greets"};
  for (int i = 0; i < 1000; ++i) {
    std::string line;
    for (int w = 0; w < 12; ++w) line += std::string(words[(i * 7 + w * 5) % std::size(words)]) + (w % 3 ? " " : ", ");
    line += std::to_string(i);
    lines.push_back(std::move(line));
  }
  return lines;
}

void BM_AddServerLine(benchmark::State& state) {
  const std::vector<std::string> lines = sample_lines();
  word_completion list;
  for (const auto& line : lines) list.add_server_line(line);
  size_t i = 0;
  for (auto _ : state) {
    list.add_server_line(lines[i++ % lines.size()]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddServerLine);

void BM_CandidatesOverFullList(benchmark::State& state) {
  const std::vector<std::string> lines = sample_lines();
  word_completion list;
  for (const auto& line : lines) list.add_server_line(line);
  for (int i = 0; i < 100; ++i) list.add_typed_line("say greetings to the guard " + std::to_string(i));
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.candidates("g"));
  }
}
BENCHMARK(BM_CandidatesOverFullList);

}  // namespace
