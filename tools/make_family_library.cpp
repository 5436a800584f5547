// Writes a library of generated sounds in families of clearly different kinds
// (decaying bells, noise bursts, clicks, chords, sweeps, tremolo tones, hiss,
// buzz), each member varied in pitch, length, level, rate and channels. The
// names are numbered in a shuffled order, so that name order mixes the
// families; families.txt lists each name with its family.
//   make_family_library FOLDER [MEMBERS_PER_FAMILY]
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kFamilies = 8;
// Indexed by family number, so the order must match the cases of makeMember, where the last family
// falls under default.
const char* const kFamilyNames[kFamilies] = {"bell",  "burst",   "click", "chord",
                                             "sweep", "tremolo", "hiss",  "buzz"};

struct Member {
  int family;
  int rate;
  int channels;
  std::vector<double> mono;
};

// Random draws of one member, reproducible from the family and member numbers.
class Draw {
 public:
  // Seeds stay distinct between families while member is below 1000: family 0, member 1000 would
  // share seed 1007 with family 1, member 0.
  Draw(int family, int member) : rng_(static_cast<unsigned>(1000 * family + member + 7)) {}
  double uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // Spreads the draws evenly over octaves: from 300 to 1200, half of them fall below 600 rather
  // than below 750.
  double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
  double noise() { return uniform(-1, 1); }

 private:
  std::mt19937 rng_;
};

// A two-pole band-pass filter at hz with the given quality.
class BandPass {
 public:
  BandPass(double hz, double q, int rate) {
    // Every coefficient is divided by a0, which makes the gain 1 at hz. The band is about hz / q
    // wide, so 2000 Hz with q = 2 passes roughly 1000 Hz. Needs hz below rate / 2.
    const double w = kTwoPi * hz / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    // The coefficient of x1_ is zero in this filter, so x1_ is kept only to become x2_. Each older
    // value must be moved before the newer one overwrites it.
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b2_, a1_, a2_, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

double fade(double t, double length, double edge = 0.01) {
  return std::clamp(std::min(t / edge, (length - t) / edge), 0.0, 1.0);
}

// Each case draws its parameters, sizes s and fills it; the common tail then sets the level. All
// draws come from one generator in a fixed order, so adding or moving one changes the values drawn
// after it.
Member makeMember(int family, int member) {
  Draw d(family, member);
  // Members 0, 1, 3 and 4 already cover all four pairings of rate and channel count.
  Member m{family, member % 3 == 0 ? 48000 : 44100, member % 4 == 0 ? 2 : 1, {}};
  const double rate = m.rate;
  double seconds = 1;
  std::vector<double>& s = m.mono;
  // Captures by reference and so uses the value of seconds at the time of the call; each case must
  // draw seconds before it resizes s.
  const auto frames = [&] { return static_cast<std::size_t>(seconds * rate); };
  switch (family) {
    case 0: {  // bell: a decaying sine
      const double hz = d.logUniform(300, 1200), decay = d.uniform(0.15, 0.8);
      seconds = d.uniform(0.8, 2.5);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = std::sin(kTwoPi * hz * t) * std::exp(-t / decay) * fade(t, seconds, 0.002);
      }
      break;
    }
    case 1: {  // burst: band-passed noise with a quick decay
      BandPass filter(d.logUniform(1000, 4000), 2, m.rate);
      const double decay = d.uniform(0.05, 0.2);
      seconds = d.uniform(0.3, 0.8);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = 3 * filter(d.noise()) * std::exp(-t / decay) * fade(t, seconds, 0.003);
      }
      break;
    }
    case 2: {  // click: a few milliseconds of noise, then silence
      const double click = d.uniform(0.001, 0.005);
      seconds = d.uniform(0.1, 0.4);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = t < click ? d.noise() * (1 - t / click) : 0;
      }
      break;
    }
    case 3: {  // chord: a steady major triad
      const double root = d.logUniform(150, 400);
      seconds = d.uniform(1, 3);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = (std::sin(kTwoPi * root * t) + std::sin(kTwoPi * root * 1.25 * t) +
                std::sin(kTwoPi * root * 1.5 * t)) /
               3 * fade(t, seconds, 0.02);
      }
      break;
    }
    case 4: {  // sweep: a sine gliding up or down over three octaves or more
      // The two ranges do not overlap: the second value is 4 to 25 times the first, so even
      // members rise and odd ones, swapped, fall.
      double f0 = d.logUniform(200, 500), f1 = d.logUniform(2000, 5000);
      if (member % 2) std::swap(f0, f1);
      seconds = d.uniform(0.5, 2);
      s.resize(frames());
      double phase = 0;
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Adds up the phase sample by sample, because multiplying a changing frequency by t would
        // give the wrong pitch. The glide is even in octaves: from 250 to 4000 Hz it passes 1000
        // Hz halfway.
        phase += kTwoPi * f0 * std::pow(f1 / f0, t / seconds) / rate;
        s[i] = std::sin(phase) * fade(t, seconds, 0.01);
      }
      break;
    }
    case 5: {  // tremolo: a sine with deep amplitude modulation
      const double hz = d.logUniform(300, 900), am = d.uniform(4, 10);
      seconds = d.uniform(1, 3);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = std::sin(kTwoPi * hz * t) * (0.55 + 0.45 * std::sin(kTwoPi * am * t)) *
               fade(t, seconds, 0.01);
      }
      break;
    }
    case 6: {  // hiss: steady noise, more or less dark
      const double smooth = d.uniform(0.0, 0.6);
      seconds = d.uniform(1, 3);
      s.resize(frames());
      double low = 0;
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The two weights add up to 1. With smooth at 0 the noise stays white; at 0.6 only 0.4 of
        // each new draw enters.
        low = smooth * low + (1 - smooth) * d.noise();
        s[i] = low * fade(t, seconds, 0.02);
      }
      break;
    }
    default: {  // buzz: a steady sawtooth
      const double hz = d.logUniform(80, 250);
      seconds = d.uniform(1, 3);
      s.resize(frames());
      for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = (2 * std::fmod(hz * t, 1.0) - 1) * fade(t, seconds, 0.01);
      }
      break;
    }
  }
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  // Divides by the peak, so a case's own constant scale factors drop out, then lowers the level by
  // 1 to 24 dB: 1 dB leaves a peak of about 0.89, 24 dB one of about 0.063. An empty or silent
  // member has no peak to divide by and gets gain 0.
  const double gain = peak > 0 ? std::pow(10, -d.uniform(1, 24) / 20) / peak : 0;
  for (double& v : s) v *= gain;
  return m;
}

bool writeWav(const std::string& path, const Member& m) {
  SF_INFO info{};
  info.samplerate = m.rate;
  info.channels = m.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> frames(m.mono.size() * static_cast<std::size_t>(m.channels));
  for (std::size_t i = 0; i < m.mono.size(); ++i) {
    for (int c = 0; c < m.channels; ++c)
      frames[i * static_cast<std::size_t>(m.channels) + static_cast<std::size_t>(c)] = m.mono[i];
  }
  sf_writef_double(file, frames.data(), static_cast<sf_count_t>(m.mono.size()));
  return sf_close(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_family_library FOLDER [MEMBERS_PER_FAMILY]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int members = argc > 2 ? std::atoi(argv[2]) : 40;
  // Holds each number from 0 up once, so that after the shuffle every member still has a file name
  // of its own. The fixed seed repeats the order on the next run.
  std::vector<int> numbers(static_cast<std::size_t>(kFamilies * members));
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(99));
  std::FILE* list = std::fopen((folder + "/families.txt").c_str(), "w");
  if (!list) {
    std::fprintf(stderr, "make_family_library: cannot write in %s\n", folder.c_str());
    return 1;
  }
  for (int f = 0; f < kFamilies; ++f) {
    for (int k = 0; k < members; ++k) {
      char name[32];
      // Leading zeros make name order equal number order up to 9999. Member 3 of family 2, with 40
      // members per family, takes entry 83.
      std::snprintf(name, sizeof name, "s%04d.wav",
                    numbers[static_cast<std::size_t>(f * members + k)]);
      if (!writeWav(folder + "/" + name, makeMember(f, k))) {
        std::fprintf(stderr, "make_family_library: cannot write %s\n", name);
        return 1;
      }
      // Comes after the sound, so the list names only members for which writeWav succeeded.
      std::fprintf(list, "%s %s\n", name, kFamilyNames[f]);
    }
  }
  std::fclose(list);
  return 0;
}
