#include "tonefield/analysis/describe_sound.h"

#include <aubio/aubio.h>
#include <ebur128.h>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/resample.h"

namespace tonefield::analysis {
namespace {

static_assert(sizeof(smpl_t) == sizeof(float), "aubio is expected in single precision");

constexpr int kAnalysisRate = 22050;
constexpr unsigned kWindow = 1024;
constexpr unsigned kHop = 1024;  // frames side by side: half the work of overlapping ones
constexpr unsigned kMelBands = 40;
constexpr double kSilenceLufs = -70;
constexpr double kActiveRangeDb = 30;
constexpr double kSilentPower = 1e-12;
// The fine envelope for attack, decay and hits: RMS over blocks of 256
// samples, some 12 ms.
constexpr std::size_t kEnvelopeBlock = 256;
constexpr double kOnsetRiseDb = 9;
constexpr std::size_t kOnsetLookBack = 4;  // blocks the rise is measured over
constexpr std::size_t kOnsetGap = 8;       // blocks before another hit counts
constexpr double kBandDecaySeconds = 0.2;
// The first mel band of each wide band, then the end.
constexpr std::array<unsigned, kWideBands + 1> kWideBandStart = {0, 4, 10, 16, 24, 32, 40};
// Autocorrelation lags for the harmonicity: 1 kHz down to 50 Hz.
constexpr unsigned kShortestLag = kAnalysisRate / 1000;
constexpr unsigned kLongestLag = kAnalysisRate / 50;

double mean(const std::vector<double>& v, const std::vector<bool>& use) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!use[i]) continue;
    sum += v[i];
    ++n;
  }
  return n ? sum / static_cast<double>(n) : 0;
}

double deviation(const std::vector<double>& v, const std::vector<bool>& use) {
  const double m = mean(v, use);
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!use[i]) continue;
    sum += (v[i] - m) * (v[i] - m);
    ++n;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

template <typename T, void (*Free)(T*)>
struct AubioDeleter {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using AubioPtr = std::unique_ptr<T, AubioDeleter<T, Free>>;

// The per-frame measures of the analysis-rate signal.
struct FrameTrack {
  std::vector<double> powerDb, logCentroid, logSpread, flatnessDb, logRolloff, zcr;
  std::vector<std::vector<double>> mfcc{kMfccCoefficients};
  std::vector<double> power;
  std::vector<double> flux, harmonicity, logPitch;
  std::vector<std::array<double, kWideBands>> wideDb, contrastDb;
};

// The spectral tools of one thread, made once for all the files it
// describes: planning a transform takes a lock that every thread shares.
class FrameAnalyser {
 public:
  FrameAnalyser()
      : fft_(new_aubio_fft(kWindow)),
        window_(new_aubio_window(const_cast<char*>("hanningz"), kWindow)),
        dct_(new_aubio_dct(kMelBands)),
        centroid_(new_aubio_specdesc(const_cast<char*>("centroid"), kWindow)),
        rolloff_(new_aubio_specdesc(const_cast<char*>("rolloff"), kWindow)),
        frame_(new_fvec(kWindow)),
        compspec_(new_fvec(kWindow)),
        hop_(new_fvec(kHop)),
        bands_(new_fvec(kMelBands)),
        cepstrum_(new_fvec(kMelBands)),
        one_(new_fvec(1)),
        grain_(new_cvec(kWindow)),
        powerSpectrum_(new_cvec(kWindow)),
        autocorrelation_(new_fvec(kWindow)),
        previousBands_(kMelBands, 0.0f),
        mel_(static_cast<Eigen::Index>(kMelBands), static_cast<Eigen::Index>(kWindow / 2 + 1)),
        bin_(Eigen::VectorXf::LinSpaced(kWindow / 2 + 1, 0.0f, static_cast<float>(kWindow / 2))) {
    // The mel bands overlap only their neighbours: kept sparse, they cost a
    // few multiplications a bin instead of one for every band.
    AubioPtr<aubio_filterbank_t, del_aubio_filterbank> bank(
        new_aubio_filterbank(kMelBands, kWindow));
    aubio_filterbank_set_mel_coeffs_slaney(bank.get(), kAnalysisRate);
    const fmat_t* coeffs = aubio_filterbank_get_coeffs(bank.get());
    std::vector<Eigen::Triplet<float>> weights;
    for (uint_t band = 0; band < coeffs->height; ++band) {
      for (uint_t bin = 0; bin < coeffs->length; ++bin) {
        if (coeffs->data[band][bin] != 0) {
          weights.emplace_back(static_cast<int>(band), static_cast<int>(bin),
                               coeffs->data[band][bin]);
        }
      }
    }
    mel_.setFromTriplets(weights.begin(), weights.end());
  }

  FrameTrack track(const float* mono, std::size_t frames) {
    FrameTrack t;
    std::fill(previousBands_.begin(), previousBands_.end(), kFluxFloor);
    const double hzPerBin = static_cast<double>(kAnalysisRate) / kWindow;
    const auto bins = static_cast<Eigen::Index>(grain_->length);
    // Each frame ends with the hop just read, after the samples before it
    // (silence before the start).
    const auto sample = [mono, frames](std::ptrdiff_t i) {
      return i >= 0 && static_cast<std::size_t>(i) < frames ? mono[static_cast<std::size_t>(i)]
                                                            : 0.0f;
    };
    for (std::size_t start = 0; start < frames; start += kHop) {
      double power = 0;
      for (std::size_t i = 0; i < kHop; ++i) {
        const float v = sample(static_cast<std::ptrdiff_t>(start + i));
        hop_->data[i] = v;
        power += static_cast<double>(v) * v;
      }
      power /= kHop;
      t.zcr.push_back(aubio_zero_crossing_rate(hop_.get()));
      // Magnitudes only: the phases are never used.
      const auto first = static_cast<std::ptrdiff_t>(start + kHop) - kWindow;
      for (std::size_t i = 0; i < kWindow; ++i) {
        frame_->data[i] = sample(first + static_cast<std::ptrdiff_t>(i)) * window_->data[i];
      }
      aubio_fft_do_complex(fft_.get(), frame_.get(), compspec_.get());
      aubio_fft_get_norm(compspec_.get(), grain_.get());
      const Eigen::Map<const Eigen::VectorXf> norm(grain_->norm, bins);

      Eigen::Map<Eigen::VectorXf>(bands_->data, kMelBands) = mel_ * norm;
      std::array<double, kWideBands> wide{}, contrast{};
      for (int w = 0; w < kWideBands; ++w) {
        double sum = 0, low = 1e30, high = -1e30;
        for (unsigned b = kWideBandStart[static_cast<std::size_t>(w)];
             b < kWideBandStart[static_cast<std::size_t>(w) + 1]; ++b) {
          const double v = bands_->data[b];
          sum += v;
          const double db = 20 * std::log10(std::max(v, 1e-6));
          low = std::min(low, db);
          high = std::max(high, db);
        }
        wide[static_cast<std::size_t>(w)] = 20 * std::log10(std::max(sum, 1e-6));
        contrast[static_cast<std::size_t>(w)] = high - low;
      }
      t.wideDb.push_back(wide);
      t.contrastDb.push_back(contrast);
      double flux = 0;
      for (unsigned b = 0; b < kMelBands; ++b) {
        bands_->data[b] = std::log10(std::max(bands_->data[b], kMelFloor));
        const float level = std::max(bands_->data[b], kFluxFloor);
        flux += std::max(0.0f, level - previousBands_[b]);
        previousBands_[b] = level;
      }
      t.flux.push_back(20 * flux / kMelBands);
      // The autocorrelation is the inverse transform of the power spectrum.
      for (Eigen::Index b = 0; b < bins; ++b) {
        powerSpectrum_->norm[b] = grain_->norm[b] * grain_->norm[b];
        powerSpectrum_->phas[b] = 0;
      }
      aubio_fft_rdo(fft_.get(), powerSpectrum_.get(), autocorrelation_.get());
      const float zero = autocorrelation_->data[0];
      float peak = 0;
      unsigned peakLag = kLongestLag;
      if (zero > 0) {
        for (unsigned lag = kShortestLag; lag <= kLongestLag; ++lag) {
          if (autocorrelation_->data[lag] / zero > peak) {
            peak = autocorrelation_->data[lag] / zero;
            peakLag = lag;
          }
        }
      }
      t.harmonicity.push_back(peak);
      t.logPitch.push_back(std::log10(static_cast<double>(kAnalysisRate) / peakLag));
      aubio_dct_do(dct_.get(), bands_.get(), cepstrum_.get());
      for (unsigned k = 0; k < kMfccCoefficients; ++k) t.mfcc[k].push_back(cepstrum_->data[k + 1]);

      aubio_specdesc_do(centroid_.get(), grain_.get(), one_.get());
      t.logCentroid.push_back(std::log10(std::max(1.0, one_->data[0] * hzPerBin)));
      // The spread about the centroid, in bins; aubio's takes a power per bin.
      const float total = norm.sum();
      const float centre = total > 0 ? bin_.dot(norm) / total : 0.0f;
      const float variance =
          total > 0 ? ((bin_.array() - centre).square() * norm.array()).sum() / total : 0.0f;
      t.logSpread.push_back(
          std::log10(std::max(1.0, std::sqrt(std::max(0.0f, variance)) * hzPerBin)));
      aubio_specdesc_do(rolloff_.get(), grain_.get(), one_.get());
      t.logRolloff.push_back(std::log10(std::max(1.0, one_->data[0] * hzPerBin)));
      const Eigen::ArrayXf m = norm.array() + 1e-9f;
      const double geometric = std::exp(static_cast<double>(m.log().mean()));
      t.flatnessDb.push_back(10 * std::log10(geometric / static_cast<double>(m.mean())));
      t.power.push_back(power);
      t.powerDb.push_back(10 * std::log10(power + kSilentPower));
    }
    return t;
  }

 private:
  static constexpr float kMelFloor = 1e-10f;  // -200 dB: a band of silence
  static constexpr float kFluxFloor = -5.0f;  // -100 dB: quieter counts as silence

  AubioPtr<aubio_fft_t, del_aubio_fft> fft_;
  AubioPtr<fvec_t, del_fvec> window_;
  AubioPtr<aubio_dct_t, del_aubio_dct> dct_;
  AubioPtr<aubio_specdesc_t, del_aubio_specdesc> centroid_, rolloff_;
  AubioPtr<fvec_t, del_fvec> frame_, compspec_, hop_, bands_, cepstrum_, one_;
  AubioPtr<cvec_t, del_cvec> grain_, powerSpectrum_;
  AubioPtr<fvec_t, del_fvec> autocorrelation_;
  std::vector<float> previousBands_;  // the last frame's log mel bands
  Eigen::SparseMatrix<float, Eigen::RowMajor> mel_;
  Eigen::VectorXf bin_;  // each bin's number
};

// The level in dB of each kEnvelopeBlock samples.
std::vector<double> fineEnvelope(const float* mono, std::size_t frames) {
  std::vector<double> db;
  db.reserve(frames / kEnvelopeBlock + 1);
  for (std::size_t start = 0; start < frames; start += kEnvelopeBlock) {
    const std::size_t end = std::min(frames, start + kEnvelopeBlock);
    double power = 0;
    for (std::size_t i = start; i < end; ++i) power += static_cast<double>(mono[i]) * mono[i];
    db.push_back(10 * std::log10(power / static_cast<double>(kEnvelopeBlock) + kSilentPower));
  }
  return db;
}

// The blocks from the loudest one until the level first falls rangeDb below
// it (to the end when it never does).
std::size_t blocksToFall(const std::vector<double>& db, std::size_t loudest, double rangeDb) {
  std::size_t i = loudest;
  while (i < db.size() && db[i] > db[loudest] - rangeDb) ++i;
  return i - loudest;
}

// The hits: rises of kOnsetRiseDb within kOnsetLookBack blocks, to within
// kActiveRangeDb of the loudest, at least kOnsetGap blocks apart.
std::size_t countOnsets(const std::vector<double>& db, double loudestDb) {
  std::size_t count = 0, last = 0;
  bool any = false;
  for (std::size_t i = 0; i < db.size(); ++i) {
    if (db[i] < loudestDb - kActiveRangeDb) continue;
    double before = 10 * std::log10(kSilentPower);  // silence before the start
    if (i >= 1) {
      before = db[i - 1];
      for (std::size_t k = 2; k <= kOnsetLookBack && k <= i; ++k)
        before = std::min(before, db[i - k]);
    }
    if (db[i] - before >= kOnsetRiseDb && (!any || i - last >= kOnsetGap)) {
      ++count;
      last = i;
      any = true;
    }
  }
  return count;
}

FrameTrack trackFrames(const float* mono, std::size_t frames) {
  thread_local FrameAnalyser analyser;
  return analyser.track(mono, frames);
}

// One wide band over the sound: its level beside the whole and its contrast,
// each a mean over the active frames, and its fall in dB over fallFrames
// from its own loudest frame.
struct BandSummary {
  double level = 0, contrast = 0, fall = 0;
};

BandSummary summariseBand(const FrameTrack& t, std::size_t w, const std::vector<bool>& active,
                          std::size_t fallFrames) {
  BandSummary s;
  double peak = -1e30, activeCount = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < t.power.size(); ++i) {
    if (t.wideDb[i][w] > peak) {
      peak = t.wideDb[i][w];
      at = i;
    }
    if (!active[i]) continue;
    s.level += t.wideDb[i][w] - t.powerDb[i];
    s.contrast += t.contrastDb[i][w];
    ++activeCount;
  }
  s.level /= std::max(activeCount, 1.0);
  s.contrast /= std::max(activeCount, 1.0);
  const double later = at + fallFrames < t.power.size() ? t.wideDb[at + fallFrames][w] : -120.0;
  s.fall = peak - std::max(later, peak - 120);
  return s;
}

// The description of a sound without samples: silence of its length.
Features silence(int sampleRate, std::int64_t totalFrames) {
  Features f(kFeatureCount, 0.0f);
  f[kLoudnessLufs] = static_cast<float>(kSilenceLufs);
  const double seconds = sampleRate > 0 ? static_cast<double>(totalFrames) / sampleRate : 0;
  f[kLogDuration] = static_cast<float>(std::log10(std::max(seconds, 1e-3)));
  return f;
}

// One channel's samples in a buffer grown by realloc: once large, the
// allocator moves its pages rather than copying them, so that growing does
// not hold the signal twice.
class MonoBuffer {
 public:
  MonoBuffer() = default;
  MonoBuffer(const MonoBuffer&) = delete;
  MonoBuffer& operator=(const MonoBuffer&) = delete;
  ~MonoBuffer() { std::free(data_); }

  const float* data() const { return data_; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Makes room for n samples more, the capacity capped at most (but never
  // below what is needed), and returns where they go. Throws std::bad_alloc.
  float* extend(std::size_t n, std::size_t most) {
    const std::size_t need = size_ + n;
    if (need > capacity_) {
      constexpr std::size_t kLeast = std::size_t{1} << 16;
      const std::size_t grown = std::max(need, std::min(most, std::max(kLeast, 2 * capacity_)));
      void* moved = std::realloc(data_, grown * sizeof(float));
      if (!moved) throw std::bad_alloc();
      data_ = static_cast<float*>(moved);
      capacity_ = grown;
    }
    float* at = data_ + size_;
    size_ = need;
    return at;
  }
  void release() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  float* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

struct LoudnessCloser {
  void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};

}  // namespace

std::array<float, kFeatureCount> featureWeights() {
  // The pitch, added after the search below: library_figures.py
  // --cross-validate 59, on three deals of the hydrogen-drumkits kits into
  // three folds, found the largest held-out gain more than twice its standard
  // error at 1 (four-nearest share 0.527 without it, 0.532 with it, gain
  // +0.0055, standard error 0.0019).
  constexpr float kPitchWeight = 1.0f;
  // Found by library_figures.py --tune on hydrogen-drumkits: a greedy search,
  // one feature at a time, for the most own-family nearest neighbours, each
  // weight then taken halfway back to 1 so that no one kit set's quirks
  // decide alone. The level stays out of the search: it is whatever a file
  // was recorded at, not a kind of sound.
  static_assert(kFeatureCount == 60, "search the weights again for the new features");
  return {
      // loudness, duration, attack, temporal centroid, active share,
      // envelope deviation
      0.3f,
      1.5f,
      1.25f,
      0.5f,
      0.5f,
      0.75f,
      // centroid, its deviation, spread, flatness, roll-off, zero crossings
      1.5f,
      0.5f,
      1.0f,
      1.25f,
      1.0f,
      1.5f,
      // decay to -20 and -40 dB, onset rate, flux, harmonicity
      1.5f,
      1.5f,
      1.0f,
      0.75f,
      0.75f,
      // MFCC means c1..c12
      1.0f,
      1.5f,
      1.25f,
      0.75f,
      1.25f,
      0.75f,
      1.0f,
      1.0f,
      1.0f,
      0.75f,
      1.0f,
      0.5f,
      // MFCC deviations c1..c12
      1.0f,
      1.0f,
      1.0f,
      0.625f,
      0.5f,
      1.0f,
      1.0f,
      1.0f,
      1.0f,
      1.0f,
      0.75f,
      1.0f,
      // wide band levels, low to high
      1.25f,
      1.0f,
      1.0f,
      1.5f,
      1.25f,
      1.25f,
      // wide band decays
      0.5f,
      1.0f,
      1.0f,
      1.0f,
      1.0f,
      1.0f,
      // wide band contrasts
      1.0f,
      0.625f,
      1.5f,
      1.0f,
      1.0f,
      1.5f,
      // pitch
      kPitchWeight,
  };
}

struct SoundDescriber::State {
  platform::SoundFormat format;
  std::int64_t totalFrames = 0;
  std::size_t maxFrames = 0;  // the frames kept: the first kMaxAnalysisSeconds
  // The integrated loudness of every channel as heard: a mono file is played
  // on both sides, so it counts twice. Null when it cannot be measured.
  std::unique_ptr<ebur128_state, LoudnessCloser> loudness;
  MonoBuffer mono;               // the channels' average at the sound's rate
  std::vector<float> resampled;  // and at the analysis rate
};

SoundDescriber::SoundDescriber() : state_(std::make_unique<State>()) {}

SoundDescriber::~SoundDescriber() = default;

void SoundDescriber::begin(const platform::SoundFormat& format) {
  State& s = *state_;
  s.format = format;
  s.totalFrames = format.headerFrames;
  s.mono.clear();
  s.loudness.reset();
  s.maxFrames = 0;
  if (format.channels <= 0 || format.sampleRate <= 0) return;
  s.maxFrames =
      static_cast<std::size_t>(kMaxAnalysisSeconds) * static_cast<std::size_t>(format.sampleRate);
  s.loudness.reset(ebur128_init(static_cast<unsigned>(format.channels),
                                static_cast<unsigned long>(format.sampleRate), EBUR128_MODE_I));
  if (s.loudness && format.channels == 1) {
    ebur128_set_channel(s.loudness.get(), 0, EBUR128_DUAL_MONO);
  }
}

void SoundDescriber::take(const float* samples, std::size_t frames) {
  State& s = *state_;
  frames = std::min(frames, s.maxFrames - s.mono.size());
  if (frames == 0) return;
  float* mono = s.mono.extend(frames, s.maxFrames);
  const auto c = static_cast<std::size_t>(s.format.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (std::size_t k = 0; k < c; ++k) sum += samples[i * c + k];
    mono[i] = sum / static_cast<float>(c);
  }
  if (s.loudness &&
      ebur128_add_frames_float(s.loudness.get(), samples, frames) == EBUR128_ERROR_NOMEM) {
    throw std::bad_alloc();
  }
}

void SoundDescriber::end(std::int64_t totalFrames) {
  state_->totalFrames = totalFrames;
}

const float* SoundDescriber::mono() const {
  return state_->mono.data();
}

std::size_t SoundDescriber::monoFrames() const {
  return state_->mono.size();
}

void SoundDescriber::release() {
  state_->mono.release();
  state_->loudness.reset();
  std::vector<float>().swap(state_->resampled);
}

Features SoundDescriber::describe() {
  State& s = *state_;
  Features f = silence(s.format.sampleRate, s.totalFrames);
  const std::size_t frames = s.mono.size();
  if (s.format.channels <= 0 || s.format.sampleRate <= 0 || frames == 0) return f;

  double lufs = kSilenceLufs;
  if (s.loudness && (ebur128_loudness_global(s.loudness.get(), &lufs) != EBUR128_SUCCESS ||
                     !std::isfinite(lufs))) {
    lufs = kSilenceLufs;
  }
  s.loudness.reset();
  f[kLoudnessLufs] = static_cast<float>(std::max(lufs, kSilenceLufs));
  const float* mono = s.mono.data();
  std::size_t monoFrames = frames;
  if (s.format.sampleRate != kAnalysisRate) {
    platform::resampleMono(mono, frames, s.format.sampleRate, kAnalysisRate, s.resampled);
    mono = s.resampled.data();
    monoFrames = s.resampled.size();
  }
  const FrameTrack t = trackFrames(mono, monoFrames);
  if (t.power.empty()) return f;

  const auto loudest = std::max_element(t.powerDb.begin(), t.powerDb.end());
  if (*loudest <= 10 * std::log10(kSilentPower) + 1) return f;
  std::vector<bool> active(t.power.size());
  double activeCount = 0, energy = 0, weightedTime = 0;
  for (std::size_t i = 0; i < t.power.size(); ++i) {
    active[i] = t.powerDb[i] > *loudest - kActiveRangeDb;
    activeCount += active[i] ? 1 : 0;
    energy += t.power[i];
    weightedTime += t.power[i] * (static_cast<double>(i) + 0.5);
  }
  const double frameCount = static_cast<double>(t.power.size());
  const double hopSeconds = static_cast<double>(kHop) / kAnalysisRate;
  const std::vector<double> envelope = fineEnvelope(mono, monoFrames);
  const auto peak = static_cast<std::size_t>(std::max_element(envelope.begin(), envelope.end()) -
                                             envelope.begin());
  const double blockSeconds = static_cast<double>(kEnvelopeBlock) / kAnalysisRate;
  f[kLogAttack] = static_cast<float>(std::log10((static_cast<double>(peak) + 0.5) * blockSeconds));
  f[kLogDecay20] = static_cast<float>(
      std::log10((static_cast<double>(blocksToFall(envelope, peak, 20)) + 0.5) * blockSeconds));
  f[kLogDecay40] = static_cast<float>(
      std::log10((static_cast<double>(blocksToFall(envelope, peak, 40)) + 0.5) * blockSeconds));
  const double seconds = static_cast<double>(monoFrames) / kAnalysisRate;
  f[kOnsetRate] = static_cast<float>(static_cast<double>(countOnsets(envelope, envelope[peak])) /
                                     std::max(seconds, 0.25));
  f[kSpectralFlux] = static_cast<float>(mean(t.flux, active));
  f[kHarmonicity] = static_cast<float>(mean(t.harmonicity, active));
  double pitchSum = 0, salience = 0;
  for (std::size_t i = 0; i < t.power.size(); ++i) {
    if (!active[i]) continue;
    pitchSum += t.harmonicity[i] * t.logPitch[i];
    salience += t.harmonicity[i];
  }
  f[kLogPitch] = static_cast<float>(salience > 0 ? pitchSum / salience : std::log10(50.0));
  const auto bandFall = static_cast<std::size_t>(std::lround(kBandDecaySeconds / hopSeconds));
  for (std::size_t w = 0; w < static_cast<std::size_t>(kWideBands); ++w) {
    const BandSummary band = summariseBand(t, w, active, bandFall);
    const auto k = static_cast<int>(w);
    f[kBandLevel0 + k] = static_cast<float>(band.level);
    f[kBandContrast0 + k] = static_cast<float>(band.contrast);
    f[kBandDecay0 + k] = static_cast<float>(band.fall);
  }
  f[kTemporalCentroid] = static_cast<float>(weightedTime / energy / frameCount);
  f[kActiveShare] = static_cast<float>(activeCount / frameCount);
  f[kEnvelopeDeviation] = static_cast<float>(deviation(t.powerDb, active));
  f[kLogCentroid] = static_cast<float>(mean(t.logCentroid, active));
  f[kCentroidDeviation] = static_cast<float>(deviation(t.logCentroid, active));
  f[kLogSpread] = static_cast<float>(mean(t.logSpread, active));
  f[kFlatnessDb] = static_cast<float>(mean(t.flatnessDb, active));
  f[kLogRolloff] = static_cast<float>(mean(t.logRolloff, active));
  f[kZeroCrossingRate] = static_cast<float>(mean(t.zcr, active));
  for (int k = 0; k < kMfccCoefficients; ++k) {
    f[kMfccMean0 + k] = static_cast<float>(mean(t.mfcc[static_cast<std::size_t>(k)], active));
    f[kMfccDeviation0 + k] =
        static_cast<float>(deviation(t.mfcc[static_cast<std::size_t>(k)], active));
  }
  return f;
}

Features describeSound(const platform::DecodedSound& sound) {
  SoundDescriber describer;
  if (!platform::handOver(sound, describer)) return silence(sound.sampleRate, sound.totalFrames);
  return describer.describe();
}

}  // namespace tonefield::analysis
