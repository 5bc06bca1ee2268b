// brindlemark-soundgen OUTPUT_FOLDER: writes the demo soundpack (Ogg Vorbis, 44100 Hz) into the
// folder, one file per effect, creating subfolders as needed. Exit status 0 when every file was
// written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/soundgen/effects.h"
#include "tools/soundgen/ogg_encode.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brindlemark-soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  int failures = 0;
  for (const auto& effect : soundgen_effects()) {
    soundgen_clip clip = effect.make();
    soundgen_encode_options options;
    options.channels = clip.channels;
    std::vector<uint8_t> bytes = soundgen_encode_ogg(clip.samples, options);
    std::filesystem::path file = folder / (std::string(effect.path) + ".ogg");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside the target and renamed, so an interrupted build never leaves half a file.
    std::filesystem::path temp = file;
    temp += ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (bytes.empty() || !out) {
      std::fprintf(stderr, "brindlemark-soundgen: cannot write %s\n", file.c_str());
      ++failures;
      continue;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
      std::fprintf(stderr, "brindlemark-soundgen: cannot write %s: %s\n", file.c_str(), ec.message().c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
