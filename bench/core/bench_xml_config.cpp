// Reading a character configuration with 200 popup entries through the XML pull reader.
#include <benchmark/benchmark.h>

#include <string>

#include "client/config/character_config.h"
#include "client/config/character_config_file.h"
#include "core/log.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Builds the input once: a config with defaults, a name, a font and 200 popup geometries. It is
// written as XML with every config key as a leaf and the popups nested inside a list element.
std::string two_hundred_popup_file() {
  character_config config;
  config.load_defaults(nullptr, nullptr);
  config.name = "Aldric";
  config.font = "Monospace 11";
  // Popup i sits at (i, 2i) with size 300 by 200. For example, popup 5 is named "popup window 5"
  // and placed at (5, 10).
  for (int i = 0; i < 200; ++i) config.record_popup_geometry({"popup window " + std::to_string(i), i, i * 2, 300, 200});
  krel_xml_string_writer writer;
  writer.write_tag("single_config", true);
  writer.write_leaf("name", config.name.c_str());
  writer.write_leaf("font", config.font.c_str());
  for (int k = 0; k < character_config_key_count; ++k) {
    auto key = static_cast<character_config_key>(k);
    writer.write_leaf(config_key_info(key).element, config.get(key));
  }
  writer.write_tag("popup_window_list", true);
  for (const auto& p : config.popup_geometries) {
    writer.write_tag("single_popup_window", true);
    writer.write_leaf("name", p.name.c_str());
    writer.write_leaf("x", p.x);
    writer.write_leaf("y", p.y);
    writer.write_leaf("width", p.width);
    writer.write_leaf("height", p.height);
    writer.end_tag("single_popup_window", true);
  }
  writer.end_tag("popup_window_list", true);
  writer.end_tag("single_config", true);
  return writer.output();
}

void BM_LoadCharacterConfigWith200Popups(benchmark::State& state) {
  debug_level = 0;
  std::string file = two_hundred_popup_file();
  for (auto _ : state) {
    krel_xml_memory_reader reader(file.data(), file.size());
    char tag[100];
    // Consumes the opening single_config tag before the loader is given the reader.
    reader.read_tag(tag, sizeof tag);
    // A fresh config each iteration, so popups from the previous parse do not accumulate.
    character_config config;
    load_config_xml(reader, config);
    benchmark::DoNotOptimize(config.popup_geometries.size());
  }
  // Throughput is the file's size per iteration; file_bytes reports that size itself.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

}  // namespace

BENCHMARK(BM_LoadCharacterConfigWith200Popups);
