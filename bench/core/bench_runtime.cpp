/*
 * Microbenchmarks of core runtime calls: reading the clock, taking and returning one pool block,
 * posting one event and running the queue, and transliterating a line of text. Each loop undoes
 * its own work (give_back after take, run_events after post), so state does not build up between
 * iterations.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/clock.h"
#include "core/event_queue.h"
#include "core/pool.h"
#include "core/string_buffer.h"
#include "core/transliterate.h"

namespace {

void BM_now_ms(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(now_ms());
}
BENCHMARK(BM_now_ms);

void BM_pool_take_give_back(benchmark::State& state) {
  // Static, so every run of this benchmark reuses one pool.
  static krel_object_pool pool("struct bench_record", 48, 65536);
  for (auto _ : state) {
    void* p = pool.take();
    benchmark::DoNotOptimize(static_cast<const void*>(p));  // by value: keeps p out of the asm operand
    pool.give_back(p);
  }
}
BENCHMARK(BM_pool_take_give_back);

void noop(const char*, int, int) {}

void BM_post_and_run_event(benchmark::State& state) {
  for (auto _ : state) {
    post_event(new krel_event_c1_i1_i2(noop, "event", 1, 2), 0);
    run_events();
  }
}
BENCHMARK(BM_post_and_run_event);

void BM_transliterate_line(benchmark::State& state) {
  std::string line;
  // The phrase is repeated ten times. Bytes processed counts the line's raw byte length, not its
  // characters.
  for (int i = 0; i < 10; ++i) line += "say Gr\xC3\xBC\xC3\x9F" "e, \xE2\x80\x9C" "friend\xE2\x80\x9D \xE2\x82\xAC ";
  for (auto _ : state) {
    krel_string_buffer out;
    transliterate_append(line.c_str(), out);
    benchmark::DoNotOptimize(out.length());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_transliterate_line);

}  // namespace
