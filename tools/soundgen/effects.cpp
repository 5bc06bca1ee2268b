/*
 * Synthesises the game's sound effects in code. Each generator builds a floating-point wave at
 * 44,100 frames per second from sines, decaying envelopes and low-passed noise; mono or stereo
 * then scales it to a common peak and converts it to 16-bit samples. Noise comes from fixed seeds,
 * so every build produces identical clips. soundgen_effects maps effect names to these generators,
 * with several generators listed under two names.
 */
#include "tools/soundgen/effects.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double rate = 44100.0;
constexpr double pi = 3.14159265358979323846;

// A small deterministic generator, so the pack is the same on every build.
class noise_source {
 public:
  // A zero state would stay zero under the shifts, so seed 0 becomes 1. The shifts 13, 17 and 5
  // are the standard 32-bit xorshift triple.
  explicit noise_source(uint32_t seed) : state_(seed ? seed : 1) {}
  double next() {  // -1 .. 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by 2^31 maps the state range onto 0..2, and subtracting 1 shifts it to -1..1.
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// Truncates to whole frames; for example, 3.0 seconds gives 132,300 frames.
int frames_for(double seconds) { return static_cast<int>(seconds * rate); }

// Every effect peaks at the same level, a little under half of full scale: loud enough to hear
// over each other, with room for the mixer to sum a few without squeezing them.
constexpr double peak_level = 0.45;

// A single gain over all the waves brings the loudest absolute value among them to 0.45; a peak of
// 0.9 gives a gain of 0.5. Stereo clips share one gain, which keeps their balance, and silence
// gets 0 rather than a division by zero. As a result, the fixed multipliers inside each generator
// only set the balance between its parts.
double gain_for(std::initializer_list<const std::vector<double>*> waves) {
  double peak = 0;
  for (const auto* wave : waves) {
    for (double v : *wave) peak = std::max(peak, std::fabs(v));
  }
  return peak > 0 ? peak_level / peak : 0;
}

int16_t to_sample(double v) {
  v = std::clamp(v, -1.0, 1.0);
  // For example, 0.45 becomes lround(14745.15) = 14745.
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

soundgen_clip mono(const std::vector<double>& wave) {
  double gain = gain_for({&wave});
  soundgen_clip clip;
  clip.samples.reserve(wave.size());
  for (double v : wave) clip.samples.push_back(to_sample(v * gain));
  return clip;
}

soundgen_clip stereo(const std::vector<double>& left, const std::vector<double>& right) {
  double gain = gain_for({&left, &right});
  soundgen_clip clip;
  clip.channels = 2;
  // Samples interleave left then right. right must be at least as long as left, and every caller
  // passes equal lengths.
  for (size_t i = 0; i < left.size(); ++i) {
    clip.samples.push_back(to_sample(left[i] * gain));
    clip.samples.push_back(to_sample(right[i] * gain));
  }
  return clip;
}

// Struck metal or glass: inharmonic partials, each decaying at its own pace.
struct partial {
  double ratio, level, decay_seconds;
};
void add_strike(std::vector<double>& wave, double start, double base, const std::vector<partial>& partials,
                double level) {
  int first = frames_for(start);
  // The strike adds onto whatever the wave already holds and rings until the end of the wave, with
  // time counted from its own start frame. A 2 ms linear rise avoids a click and reaches half
  // level at 1 ms.
  for (int i = first; i < static_cast<int>(wave.size()); ++i) {
    double t = (i - first) / rate;
    double attack = std::min(1.0, t / 0.002);
    double v = 0;
    for (const auto& p : partials) v += p.level * std::sin(2 * pi * base * p.ratio * t) * std::exp(-t / p.decay_seconds);
    wave[i] += level * attack * v;
  }
}

// A one-pole low-pass over noise: brighter with a larger coefficient.
std::vector<double> filtered_noise(int frames, double coefficient, uint32_t seed) {
  noise_source noise(seed);
  std::vector<double> wave(frames);
  double y = 0;
  for (int i = 0; i < frames; ++i) {
    // Each step moves y by a fraction of its distance to the new noise value. A coefficient near 1
    // follows the noise closely; one near 0 smooths it, leaving less high-frequency content and a
    // smaller amplitude.
    y += coefficient * (noise.next() - y);
    wave[i] = y;
  }
  return wave;
}

std::vector<double> footstep_wave(uint32_t seed) {
  auto wave = filtered_noise(frames_for(0.16), 0.08, seed);
  for (size_t i = 0; i < wave.size(); ++i) {
    double t = i / rate;
    double thump = std::sin(2 * pi * 70 * t) * std::exp(-t / 0.03) * 0.6;
    // The noise fades with a 35 ms time constant under a 70 Hz thump that fades with a 30 ms
    // constant.
    wave[i] = (wave[i] * 5.0 * std::exp(-t / 0.035) + thump) * 0.8;
  }
  return wave;
}

soundgen_clip footstep() { return mono(footstep_wave(11)); }

std::vector<double> thump_wave(double seconds, double freq, uint32_t seed) {
  auto wave = filtered_noise(frames_for(seconds), 0.05, seed);
  for (size_t i = 0; i < wave.size(); ++i) {
    double t = i / rate;
    // The factor (1 - 0.3t) lowers the pitch as the thump goes on, under a noise burst that fades
    // over 20 ms.
    double body = std::sin(2 * pi * freq * t * (1.0 - 0.3 * t)) * std::exp(-t / 0.08);
    wave[i] = 0.7 * body + 3.0 * wave[i] * std::exp(-t / 0.02);
  }
  return wave;
}

// A creaking hinge: a buzzy tone whose pitch wanders, then the door settles.
soundgen_clip door_open() {
  int frames = frames_for(0.9);
  std::vector<double> wave(frames);
  double phase = 0;
  for (int i = 0; i < frames_for(0.65); ++i) {
    double t = i / rate;
    double freq = 180 + 60 * std::sin(2 * pi * 1.7 * t) + 40 * t;
    // Phase is kept in cycles and accumulated frame by frame, so the wandering frequency changes
    // without jumps; its fractional part gives the sawtooth.
    phase += freq / rate;
    double saw = 2 * (phase - std::floor(phase)) - 1;
    double envelope = std::min(1.0, t / 0.05) * std::min(1.0, (0.65 - t) / 0.1);
    wave[i] = 0.35 * saw * envelope * (0.7 + 0.3 * std::sin(2 * pi * 23 * t));
  }
  auto thump = thump_wave(0.25, 90, 21);
  // The 0.25 s thump starts at 0.62 s, overlapping the fade of the creak, and ends at 0.87 s,
  // inside the 0.9 s wave.
  for (size_t i = 0; i < thump.size(); ++i) wave[frames_for(0.62) + i] += 0.5 * thump[i];
  return mono(wave);
}

soundgen_clip door() {
  auto wave = thump_wave(0.4, 75, 31);
  auto latch = filtered_noise(frames_for(0.05), 0.6, 32);
  // The 50 ms latch click starts 60 ms into the thump.
  for (size_t i = 0; i < latch.size(); ++i) wave[frames_for(0.06) + i] += latch[i] * std::exp(-(i / rate) / 0.01) * 0.6;
  return mono(wave);
}

soundgen_clip sword_hit() {
  std::vector<double> wave(frames_for(0.7));
  add_strike(wave, 0, 520, {{1, 1, 0.25}, {2.76, 0.6, 0.15}, {5.4, 0.4, 0.08}, {8.93, 0.25, 0.05}}, 0.45);
  auto crack = filtered_noise(frames_for(0.04), 0.7, 41);
  for (size_t i = 0; i < crack.size(); ++i) wave[i] += crack[i] * std::exp(-(i / rate) / 0.008) * 0.8;
  return mono(wave);
}

// Air moving past: noise whose brightness rises and falls.
soundgen_clip miss() {
  int frames = frames_for(0.35);
  noise_source noise(51);
  std::vector<double> wave(frames);
  double y = 0;
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double sweep = std::sin(pi * t / 0.35);
    // The sweep rises from 0 to 1 at 0.175 s and falls back, so the filter coefficient goes from
    // 0.02 up to 0.27 and down again.
    y += (0.02 + 0.25 * sweep) * (noise.next() - y);
    wave[i] = y * sweep * 2.2;
  }
  return mono(wave);
}

std::vector<double> shimmer(double seconds, double from, double to) {
  std::vector<double> wave(frames_for(seconds));
  double phase1 = 0, phase2 = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    double t = i / rate;
    double progress = t / seconds;
    // The frequency glides exponentially; for 440 to 1320 Hz, the halfway point is 440·√3, about
    // 762 Hz. The second voice runs at 1.5 times the frequency, and the 12 Hz tremolo swings the
    // level between 0.2 and 1.0.
    double freq = from * std::pow(to / from, progress);
    phase1 += freq / rate;
    phase2 += freq * 1.5 / rate;
    double tremolo = 0.6 + 0.4 * std::sin(2 * pi * 12 * t);
    // The envelope rises over 50 ms, then falls to exactly zero at the end.
    double envelope = std::min(1.0, t / 0.05) * std::pow(1.0 - progress, 1.5);
    wave[i] = 0.3 * envelope * tremolo * (std::sin(2 * pi * phase1) + 0.5 * std::sin(2 * pi * phase2));
  }
  return wave;
}

soundgen_clip spell() { return mono(shimmer(0.9, 440, 1320)); }
soundgen_clip recall() { return mono(shimmer(0.9, 1320, 330)); }

const std::vector<partial> chime_partials = {{1, 1, 0.6}, {2.0, 0.4, 0.3}, {3.0, 0.2, 0.15}};

soundgen_clip levelup() {
  std::vector<double> wave(frames_for(1.4));
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  // The notes start 120 ms apart, the last at 0.36 s, and each rings to the end of the 1.4 s wave.
  for (int n = 0; n < 4; ++n) add_strike(wave, 0.12 * n, notes[n], chime_partials, 0.22);
  return mono(wave);
}

soundgen_clip bell() {
  std::vector<double> wave(frames_for(2.5));
  add_strike(wave, 0, 220, {{0.5, 0.6, 1.2}, {1, 1, 0.9}, {1.19, 0.5, 0.7}, {1.5, 0.35, 0.5}, {2.0, 0.3, 0.4},
                            {2.52, 0.2, 0.3}, {3.0, 0.15, 0.2}},
             0.28);
  return mono(wave);
}

// A crack, then a long rumble that rolls from one side to the other.
soundgen_clip thunder() {
  int frames = frames_for(3.0);
  auto rumble = filtered_noise(frames, 0.01, 61);
  auto crack = filtered_noise(frames_for(0.3), 0.5, 62);
  std::vector<double> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double swell = std::min(1.0, t / 0.15) * std::exp(-t / 1.1) * (0.8 + 0.2 * std::sin(2 * pi * 3.1 * t));
    double v = rumble[i] * 14.0 * swell;
    if (i < static_cast<int>(crack.size())) v += crack[i] * 1.2 * std::exp(-t / 0.06);
    // The pan moves between 0.1 and 0.9 over one 3 s cycle, and the left channel takes 1 - pan.
    double pan = 0.5 + 0.4 * std::sin(2 * pi * t / 3.0);
    left[i] = v * (1.0 - pan) * 1.4;
    right[i] = v * pan * 1.4;
  }
  return stereo(left, right);
}

// Rain: a soft hiss with drops falling at random on either side.
soundgen_clip rain() {
  int frames = frames_for(3.0);
  auto hiss_left = filtered_noise(frames, 0.3, 71);
  auto hiss_right = filtered_noise(frames, 0.3, 72);
  std::vector<double> left(frames), right(frames);
  noise_source drops(73);
  for (int i = 0; i < frames; ++i) {
    double t = i / rate;
    double envelope = std::min(1.0, t / 0.4) * std::min(1.0, (3.0 - t) / 0.4);
    left[i] = hiss_left[i] * 0.25 * envelope;
    right[i] = hiss_right[i] * 0.25 * envelope;
  }
  for (int d = 0; d < 90; ++d) {
    // next() ranges over -1..1, so each drop starts within the first (frames - 30 ms) and, lasting
    // 20 ms, always fits in the wave. Drop pitches range from 500 to 3500 Hz.
    int at = static_cast<int>((drops.next() * 0.5 + 0.5) * (frames - frames_for(0.03)));
    double freq = 2000 + 1500 * drops.next();
    double pan = drops.next() * 0.5 + 0.5;
    for (int i = 0; i < frames_for(0.02); ++i) {
      double t = i / rate;
      double v = 0.12 * std::sin(2 * pi * freq * t) * std::exp(-t / 0.004);
      left[at + i] += v * (1 - pan);
      right[at + i] += v * pan;
    }
  }
  return stereo(left, right);
}

soundgen_clip birds() {
  std::vector<double> wave(frames_for(1.2));
  const double starts[] = {0.0, 0.18, 0.3, 0.7, 0.85};
  for (double start : starts) {
    double phase = 0;
    for (int i = 0; i < frames_for(0.1); ++i) {
      double t = i / rate;
      phase += (2600 + 1800 * std::sin(pi * t / 0.1)) / rate;
      // Each 0.1 s chirp rises from 2600 Hz to 4400 Hz and back. The last chirp starts at 0.85 s
      // and so ends inside the 1.2 s wave.
      wave[frames_for(start) + i] += 0.35 * std::sin(2 * pi * phase) * std::sin(pi * t / 0.1);
    }
  }
  return mono(wave);
}

// Battle is joined: a low drum.
soundgen_clip combat_start() { return mono(thump_wave(0.5, 60, 81)); }

soundgen_clip death() {
  std::vector<double> wave(frames_for(1.2));
  double phase = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    double t = i / rate;
    // The pitch falls from 300 Hz to about 71 Hz by 1.2 s.
    phase += (300 * std::exp(-t * 1.2)) / rate;
    wave[i] = 0.4 * std::sin(2 * pi * phase) * std::min(1.0, t / 0.02) * std::exp(-t / 0.5);
  }
  return mono(wave);
}

}  // namespace

const std::vector<soundgen_effect>& soundgen_effects() {
  // The table is built once, on the first call. Entries hold generator functions, so a clip is
  // synthesised only when its generator is called. "door" plays the opening sound, while
  // "doors/close" uses door.
  static const std::vector<soundgen_effect> effects = {
      // Sent by the demo server.
      {"movement/footstep", footstep},
      {"doors/open", door_open},
      {"doors/close", door},
      {"combat/start", combat_start},
      {"combat/hit", sword_hit},
      {"combat/miss", miss},
      {"combat/death", death},
      {"magic/heal", spell},
      {"magic/recall", recall},
      {"events/levelup", levelup},
      {"weather/thunder", thunder},
      {"weather/rain", rain},
      {"weather/birds", birds},
      {"town/bell", bell},
      // The plain names, for trying sounds with "//soundtest NAME".
      {"footstep", footstep},
      {"door", door_open},
      {"hit", sword_hit},
      {"miss", miss},
      {"spell", spell},
      {"levelup", levelup},
      {"thunder", thunder},
      {"rain", rain},
      {"bell", bell},
  };
  return effects;
}
