// Writes the demo sounds into a folder: short, distinct, recognisable tones,
// chords, noises, clicks and sweeps in several rates and sample formats.
// Periodic sounds hold a whole number of cycles so that they loop cleanly.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

enum class Format { kPcm8, kPcm16, kPcm24, kFloat, kUlaw };

struct Demo {
  const char* name;
  int rate;
  int channels;
  Format format;
  double seconds;
  // Returns the sample of channel at time t (seconds), in -1..1.
  std::function<double(double t, int channel)> sample;
};

int sndfileFormat(Format f) {
  switch (f) {
    case Format::kPcm8:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case Format::kPcm16:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case Format::kPcm24:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case Format::kFloat:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case Format::kUlaw:
      return SF_FORMAT_WAV | SF_FORMAT_ULAW;
  }
  return 0;
}

double sine(double hz, double t) {
  return std::sin(kTwoPi * hz * t);
}
// Takes the fractional part of hz * t as the position within the cycle, as saw and triangle do.
// std::fmod keeps the sign of its argument, so all three need t >= 0.
double square(double hz, double t) {
  return std::fmod(hz * t, 1.0) < 0.5 ? 1.0 : -1.0;
}
double saw(double hz, double t) {
  return 2 * std::fmod(hz * t, 1.0) - 1;
}
double triangle(double hz, double t) {
  return 1 - 4 * std::abs(std::fmod(hz * t, 1.0) - 0.5);
}

// Returns a linear rise over the first and fall over the last `edge` seconds.
double fade(double t, double length, double edge = 0.01) {
  // At t = 0.005 with the default edge the gain is 0.5. Nothing clamps it from below, so t must
  // stay within 0..length.
  return std::min({1.0, t / edge, (length - t) / edge});
}

// Returns a decaying burst every `period` seconds.
double pulses(double t, double period, double decay) {
  // Is 1 at the start of each period and 1/e after decay seconds. The exponent restarts every
  // period, so a decay that is long against the period ends its tail with a jump.
  return std::exp(-std::fmod(t, period) / decay);
}

// Noise sources that keep their state between samples, one per file.
struct Noise {
  // The fixed seed makes repeated runs draw the same noise.
  std::mt19937 rng{20260101};
  std::uniform_real_distribution<double> uniform{-1.0, 1.0};
  // Slots 0 to 5 are one-pole filters fed by the same white sample; slot 6 holds a scaled copy of
  // the previous one.
  double pink[7] = {};
  double brown = 0;
  double low = 0;

  double white() { return uniform(rng); }
  // Paul Kellet's economy filter: white noise at -3 dB per octave.
  double pinkNoise() {
    const double w = white();
    pink[0] = 0.99886 * pink[0] + w * 0.0555179;
    pink[1] = 0.99332 * pink[1] + w * 0.0750759;
    pink[2] = 0.96900 * pink[2] + w * 0.1538520;
    pink[3] = 0.86650 * pink[3] + w * 0.3104856;
    pink[4] = 0.55000 * pink[4] + w * 0.5329522;
    pink[5] = -0.7616 * pink[5] - w * 0.0168980;
    const double out =
        pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362;
    // Set after the sum, which must still see the previous call's value.
    pink[6] = w * 0.115926;
    return out * 0.11;
  }
  double brownNoise() {
    // A random walk in steps of at most 0.02; without the clamp it could drift out of range.
    brown = std::clamp(brown + white() * 0.02, -1.0, 1.0);
    return brown;
  }
  // Returns white noise through a one-pole low-pass at coefficient a.
  double lowPassed(double a) {
    low += a * (white() - low);
    return low;
  }
};

std::vector<Demo> demos() {
  // The lambdas outlive this call and std::function copies them, so they share one Noise through
  // the pointer. A noise sound therefore goes on where the last one stopped: reordering, adding or
  // lengthening noise entries changes the samples of those written after them.
  auto noise = std::make_shared<Noise>();
  return {
      {"A440 sine.wav", 44100, 1, Format::kPcm16, 2,
       [](double t, int) { return 0.7 * sine(440, t); }},
      {"C major chord.wav", 48000, 2, Format::kPcm24, 2,
       [](double t, int) { return 0.25 * (sine(261.5, t) + sine(329.5, t) + sine(392, t)); }},
      {"A minor chord.wav", 44100, 2, Format::kFloat, 2,
       [](double t, int) { return 0.25 * (sine(220, t) + sine(261.5, t) + sine(329.5, t)); }},
      {"pink noise.wav", 44100, 2, Format::kFloat, 2,
       [noise](double, int) { return 0.6 * noise->pinkNoise(); }},
      {"white noise.wav", 22050, 1, Format::kPcm8, 1.5,
       [noise](double, int) { return 0.4 * noise->white(); }},
      {"brown noise.wav", 48000, 1, Format::kPcm16, 2,
       [noise](double, int) { return 0.8 * noise->brownNoise(); }},
      {"wood click.wav", 44100, 1, Format::kPcm16, 1,
       [](double t, int) { return 0.9 * pulses(t, 1.0, 0.004) * sine(1800, t); }},
      {"metronome 120 bpm.wav", 48000, 1, Format::kPcm24, 2,
       [](double t, int) { return 0.8 * pulses(t, 0.5, 0.006) * sine(2500, t); }},
      {"sine sweep up.wav", 44100, 1, Format::kPcm16, 2,
       [](double t, int) { return 0.6 * fade(t, 2) * std::sin(kTwoPi * (200 * t + 450 * t * t)); }},
      {"sine sweep down.wav", 48000, 1, Format::kFloat, 2,
       [](double t, int) {
         // The frequency is the derivative of the bracket, 2000 - 900 * t, so 2000 Hz falls to 200
         // Hz at 2 s. The upward sweep mirrors it with 200 + 900 * t.
         return 0.6 * fade(t, 2) * std::sin(kTwoPi * (2000 * t - 450 * t * t));
       }},
      {"square 220.wav", 22050, 1, Format::kPcm16, 1,
       [](double t, int) { return 0.3 * square(220, t); }},
      {"sawtooth 110.wav", 44100, 1, Format::kPcm16, 2,
       [](double t, int) { return 0.4 * saw(110, t); }},
      {"triangle 330.wav", 48000, 1, Format::kPcm8, 1,
       [](double t, int) { return 0.7 * triangle(330, t); }},
      {"low hum 60 Hz.wav", 44100, 1, Format::kPcm24, 2,
       [](double t, int) { return 0.5 * sine(60, t) + 0.2 * sine(120, t) + 0.1 * sine(180, t); }},
      {"high beep 2 kHz.wav", 22050, 1, Format::kUlaw, 1,
       [](double t, int) { return std::fmod(t, 0.5) < 0.25 ? 0.5 * sine(2000, t) : 0.0; }},
      {"telephone ring.wav", 22050, 1, Format::kUlaw, 3,
       [](double t, int) {
         return std::fmod(t, 3.0) < 2.0 ? 0.35 * (sine(440, t) + sine(480, t)) : 0.0;
       }},
      {"dial tone.wav", 44100, 1, Format::kPcm16, 2,
       [](double t, int) { return 0.35 * (sine(350, t) + sine(440, t)); }},
      {"busy signal.wav", 44100, 1, Format::kPcm16, 1,
       [](double t, int) {
         // Half a second holds 240 and 310 whole cycles, so the tone stops at a zero crossing and
         // does not click.
         return std::fmod(t, 1.0) < 0.5 ? 0.35 * (sine(480, t) + sine(620, t)) : 0.0;
       }},
      {"heartbeat.wav", 44100, 1, Format::kPcm16, 1,
       [](double t, int) {
         // The second, weaker beat comes 0.25 s after the first: there t + 0.75 wraps to 0 and its
         // envelope restarts at 0.7.
         const double beat =
             pulses(t, 1.0, 0.05) + 0.7 * pulses(std::fmod(t + 0.75, 1.0), 1.0, 0.05);
         return 0.8 * beat * sine(55, t);
       }},
      {"rain.wav", 48000, 2, Format::kFloat, 3,
       [noise](double t, int) {
         const double hiss = 0.15 * noise->lowPassed(0.3);
         // A draw from -1..1 exceeds 0.9996 about once in 5000 times; with two channels of 48000
         // samples that makes some 19 drops a second.
         const double drop = noise->white() > 0.9996 ? 0.8 : 0.0;
         return hiss + drop * std::exp(-std::fmod(t, 0.01));
       }},
      {"wind.wav", 44100, 2, Format::kPcm16, 3,
       [noise](double t, int) {
         // Swings between 0 and 1 once in 3 s, the length of the file, and drives both the level
         // factor (0.3 to 0.9) and the filter coefficient (0.02 to 0.07), so louder wind is also
         // brighter.
         const double gust = 0.5 + 0.5 * std::sin(kTwoPi * t / 3.0);
         return (0.3 + 0.6 * gust) * noise->lowPassed(0.02 + 0.05 * gust) * 2;
       }},
      {"bell.wav", 48000, 1, Format::kPcm24, 3,
       [](double t, int) {
         const double e = std::exp(-t * 1.5);
         return 0.3 * e *
                (sine(523, t) + 0.6 * sine(1318, t) + 0.4 * sine(1781, t) + 0.2 * sine(2637, t)) *
                fade(t, 3, 0.002);
       }},
      {"gong.wav", 44100, 2, Format::kFloat, 3,
       [](double t, int c) {
         const double e = std::exp(-t * 0.9);
         return 0.3 * e *
                (sine(98 + c, t) + 0.7 * sine(211, t) + 0.5 * sine(343, t) + 0.3 * sine(587, t)) *
                fade(t, 3, 0.003);
       }},
      {"laser zap.wav", 44100, 1, Format::kPcm16, 1,
       [](double t, int) {
         const double u = std::fmod(t, 0.25);
         return 0.6 * std::exp(-u * 12) * square(3000 * std::exp(-u * 14) + 200, u);
       }},
      {"bubble pops.wav", 48000, 1, Format::kPcm16, 2,
       [](double t, int) {
         const double u = std::fmod(t, 0.4);
         // The derivative of the bracket is 400 + 8000 * u Hz, so the pitch has risen to 1200 Hz
         // at u = 0.1, when the decay factor is down to about 0.05. u restarts every 0.4 s, which
         // gives five pops.
         return 0.7 * std::exp(-u * 30) * std::sin(kTwoPi * (400 * u + 4000 * u * u));
       }},
      {"tremolo organ.wav", 44100, 2, Format::kPcm16, 2,
       [](double t, int) {
         const double tone = sine(196, t) + 0.5 * sine(392, t) + 0.25 * sine(784, t);
         return 0.3 * (0.6 + 0.4 * sine(6, t)) * tone;
       }},
      {"vibrato flute.wav", 48000, 1, Format::kFloat, 2,
       [](double t, int) {
         // The cosine term is the integral of a swing of 8 Hz made five times a second, so the
         // pitch moves between 652 and 668 Hz. Putting the swing straight into the frequency
         // passed to sine() would make the deviation grow with t.
         const double phase = 660 * t + (8.0 / (kTwoPi * 5)) * -std::cos(kTwoPi * 5 * t);
         return 0.5 * std::sin(kTwoPi * phase);
       }},
      {"left only tone.wav", 44100, 2, Format::kPcm16, 1,
       [](double t, int c) { return c == 0 ? 0.6 * sine(500, t) : 0.0; }},
      {"right only tone.wav", 44100, 2, Format::kPcm16, 1,
       [](double t, int c) { return c == 1 ? 0.6 * sine(700, t) : 0.0; }},
      {"ping pong beeps.wav", 48000, 2, Format::kPcm24, 1,
       [](double t, int c) {
         const int side = std::fmod(t, 1.0) < 0.5 ? 0 : 1;
         return side == c ? 0.6 * pulses(t, 0.5, 0.08) * sine(880, t) : 0.0;
       }},
      {"octave drone.wav", 22050, 1, Format::kPcm8, 2,
       [](double t, int) { return 0.4 * (sine(110, t) + sine(220, t)); }},
      {"Morse SOS.wav", 22050, 1, Format::kUlaw, 3,
       [](double t, int) {
         // dot 0.1 s, dash 0.3 s, gaps 0.1 s; letters 0.3 s apart.
         static const char* kPattern = "1010100011101110111000101010000000";
         // Each pattern character covers 0.0882 s, and three 1s in a row make a dash. The 34
         // characters last 2.9988 s, so the last few frames of the 3 s fall into slot 34, which
         // the remainder takes back to slot 0.
         const int slot = static_cast<int>(t / 0.0882);
         return kPattern[slot % 34] == '1' ? 0.6 * sine(600, t) : 0.0;
       }},
      {"engine rumble.wav", 44100, 2, Format::kPcm16, 2,
       [noise](double t, int) {
         return 0.5 * saw(40, t) * (0.7 + 0.3 * sine(4, t)) + 0.2 * noise->lowPassed(0.05);
       }},
  };
}

bool write(const std::string& folder, const Demo& demo) {
  SF_INFO info{};
  info.samplerate = demo.rate;
  info.channels = demo.channels;
  info.format = sndfileFormat(demo.format);
  const std::string path = folder + "/" + demo.name;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "make_demo_sounds: %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  const auto frames = static_cast<sf_count_t>(demo.seconds * demo.rate);
  std::vector<float> buffer(static_cast<std::size_t>(frames * demo.channels));
  // t ends one frame short of the full length, so a looped sound does not play its starting point
  // twice. Channels are asked in turn within a frame: this is the interleaved order libsndfile
  // expects, and it makes the noise draws alternate between channels.
  for (sf_count_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / demo.rate;
    for (int c = 0; c < demo.channels; ++c) {
      // Floats of -1..1 map to the full range of the integer formats; the clamp stops a louder sum
      // from passing it.
      const double v = std::clamp(demo.sample(t, c), -1.0, 1.0);
      buffer[static_cast<std::size_t>(i * demo.channels + c)] = static_cast<float>(v);
    }
  }
  const bool ok = sf_writef_float(file, buffer.data(), frames) == frames;
  sf_close(file);
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_sounds FOLDER\n");
    return 2;
  }
  int failures = 0;
  // Goes on after a failure, so one bad file does not stop the rest.
  for (const Demo& demo : demos()) failures += write(argv[1], demo) ? 0 : 1;
  return failures == 0 ? 0 : 1;
}
