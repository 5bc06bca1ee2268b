// Replay driver for fuzz entry points in ordinary (non-libFuzzer) builds.
// Feeds every file of the corpus folders named on the command line, then deterministic
// variations of them and of random buffers, so a target that regressed fails the normal test run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::vector<uint8_t>> load_corpus(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[i], ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return inputs;
}

void run(const std::vector<uint8_t>& input) {
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::mt19937 rng(12345);
  auto corpus = load_corpus(argc, argv);
  size_t runs = 0;
  for (const auto& input : corpus) {
    run(input);
    ++runs;
    for (int m = 0; m < 200; ++m) {
      auto mutated = input;
      if (mutated.empty()) mutated.push_back(0);
      int edits = 1 + static_cast<int>(rng() % 4);
      for (int e = 0; e < edits; ++e) {
        size_t pos = rng() % mutated.size();
        switch (rng() % 3) {
          case 0: mutated[pos] = static_cast<uint8_t>(rng()); break;
          case 1: mutated.insert(mutated.begin() + static_cast<long>(pos), static_cast<uint8_t>(rng())); break;
          default: mutated.resize(pos); if (mutated.empty()) mutated.push_back(0); break;
        }
      }
      run(mutated);
      ++runs;
    }
  }
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> input(rng() % 512);
    for (auto& b : input) b = static_cast<uint8_t>(rng());
    run(input);
    ++runs;
  }
  std::printf("replayed %zu inputs (%zu corpus files)\n", runs, corpus.size());
  return 0;
}
