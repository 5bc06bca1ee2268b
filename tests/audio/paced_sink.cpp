// paced_sink OUTPUT BYTES_PER_SECOND: copies standard input to OUTPUT no faster than the given
// rate (after a short head start). The ALSA "file" plugin of the audio tests pipes into it, so a
// stream on a software-only device runs at real-time speed instead of as fast as the CPU allows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const double rate = std::atof(argv[2]);
  const double head_start_seconds = 0.1;
  char buffer[4096];
  double total = 0;
  auto start = std::chrono::steady_clock::now();
  bool started = false;
  while (true) {
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0) break;
    if (!started) {
      start = std::chrono::steady_clock::now();
      started = true;
    }
    std::fwrite(buffer, 1, static_cast<size_t>(got), out);
    std::fflush(out);
    total += static_cast<double>(got);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double ahead = total / rate - elapsed - head_start_seconds;
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  }
  std::fclose(out);
  return 0;
}
