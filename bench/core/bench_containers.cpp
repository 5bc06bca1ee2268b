// Pointer set and text-keyed map against the standard unordered containers: add, find, remove.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/containers.h"

namespace {

// Pointer values that are never dereferenced: a fixed base plus 48 bytes per index, spaced evenly
// as same-sized blocks would be, rather than random.
std::vector<void*> heap_like_pointers(int count) {
  std::vector<void*> pointers;
  pointers.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pointers.push_back(reinterpret_cast<void*>(0x55550000u + 48u * static_cast<uintptr_t>(i)));
  return pointers;
}

// Distinct keys with a long shared prefix that differ only in the number near the end, so hashing
// and comparing touch most of each string.
std::vector<std::string> file_names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("soundpack/effects/sound_" + std::to_string(i) + ".ogg");
  return names;
}

// Each iteration starts from an empty set and does count adds, count lookups and count removals,
// hence items processed = iterations * count * 3.
void BM_PointerSetAddFindRemove(benchmark::State& state) {
  auto pointers = heap_like_pointers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    krel_void_pointer_container set;
    for (void* p : pointers) set.add(p);
    for (void* p : pointers) benchmark::DoNotOptimize(set.contains(p));
    for (void* p : pointers) set.remove(p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

// The standard-library counterpart, with the same keys and the same three passes, for side-by-side
// figures.
void BM_StdUnorderedSetAddFindRemove(benchmark::State& state) {
  auto pointers = heap_like_pointers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unordered_set<void*> set;
    for (void* p : pointers) set.insert(p);
    for (void* p : pointers) benchmark::DoNotOptimize(set.count(p));
    for (void* p : pointers) set.erase(p);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_PointerMapAddFindRemove(benchmark::State& state) {
  auto names = file_names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    krel_void_pointer_map map;
    // Keys are each name's C string and values are its address. names lives outside the loop, so
    // these pointers stay valid for every iteration.
    for (auto& n : names) map.add(&n, n.c_str());
    for (auto& n : names) benchmark::DoNotOptimize(map.find(n.c_str()));
    for (auto& n : names) map.remove(n.c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_StdUnorderedMapAddFindRemove(benchmark::State& state) {
  auto names = file_names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unordered_map<std::string, void*> map;
    // The standard map copies every name into its own std::string key on each insert.
    for (auto& n : names) map.emplace(n, &n);
    for (auto& n : names) benchmark::DoNotOptimize(map.find(n));
    for (auto& n : names) map.erase(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_PointerQueuePushPop(benchmark::State& state) {
  // The queue lives across iterations. Each iteration pushes 64 entries and pops 64, so the queue
  // is empty again when the next iteration begins; that gives 128 operations per iteration.
  krel_pointer_queue queue;
  int value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) queue.push(&value);
    for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(queue.pop());
  }
  state.SetItemsProcessed(state.iterations() * 128);
}

}  // namespace

// Sizes 100 and 10000 compare a small table with a larger one.
BENCHMARK(BM_PointerSetAddFindRemove)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdUnorderedSetAddFindRemove)->Arg(100)->Arg(10000);
BENCHMARK(BM_PointerMapAddFindRemove)->Arg(100)->Arg(10000);
BENCHMARK(BM_StdUnorderedMapAddFindRemove)->Arg(100)->Arg(10000);
BENCHMARK(BM_PointerQueuePushPop);
