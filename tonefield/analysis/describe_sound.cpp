#include "tonefield/analysis/describe_sound.h"

#include <aubio/aubio.h>
#include <ebur128.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tonefield::analysis {
namespace {

static_assert(sizeof(smpl_t) == sizeof(float), "aubio is expected in single precision");

constexpr int kAnalysisRate = 22050;
constexpr unsigned kWindow = 1024;
constexpr unsigned kHop = 512;
constexpr unsigned kMelBands = 40;
constexpr unsigned kMfccAll = kMfccCoefficients + 1;
constexpr double kSilenceLufs = -70;
constexpr double kActiveRangeDb = 30;
constexpr double kSilentPower = 1e-12;

// Returns the integrated loudness of every channel as heard: a mono file is
// played on both sides, so it counts twice.
double integratedLoudness(const platform::DecodedSound& s, std::size_t frames) {
  ebur128_state* st = ebur128_init(static_cast<unsigned>(s.channels),
                                   static_cast<unsigned long>(s.sampleRate), EBUR128_MODE_I);
  if (!st) return kSilenceLufs;
  if (s.channels == 1) ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
  ebur128_add_frames_float(st, s.samples.data(), frames);
  double lufs = kSilenceLufs;
  if (ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
    lufs = kSilenceLufs;
  }
  ebur128_destroy(&st);
  return std::max(lufs, kSilenceLufs);
}

// Returns the channels' average at the analysis rate.
std::vector<float> monoAtAnalysisRate(const platform::DecodedSound& s, std::size_t frames) {
  std::vector<float> mono(frames);
  const auto c = static_cast<std::size_t>(s.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    float sum = 0;
    for (std::size_t k = 0; k < c; ++k) sum += s.samples[i * c + k];
    mono[i] = sum / static_cast<float>(c);
  }
  if (s.sampleRate == kAnalysisRate || frames == 0) return mono;
  const auto outFrames = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) *
                                                            kAnalysisRate / s.sampleRate)) +
                         16;
  std::vector<float> out(outFrames);
  std::size_t done = 0;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  if (soxr_oneshot(s.sampleRate, kAnalysisRate, 1, mono.data(), frames, nullptr, out.data(),
                   outFrames, &done, &io, &quality, nullptr) != nullptr) {
    return {};
  }
  out.resize(done);
  return out;
}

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
};

FrameTrack trackFrames(const std::vector<float>& mono) {
  AubioPtr<aubio_pvoc_t, del_aubio_pvoc> pvoc(new_aubio_pvoc(kWindow, kHop));
  AubioPtr<aubio_mfcc_t, del_aubio_mfcc> mfcc(
      new_aubio_mfcc(kWindow, kMelBands, kMfccAll, kAnalysisRate));
  AubioPtr<aubio_specdesc_t, del_aubio_specdesc> centroid(new_aubio_specdesc("centroid", kWindow));
  AubioPtr<aubio_specdesc_t, del_aubio_specdesc> spread(new_aubio_specdesc("spread", kWindow));
  AubioPtr<aubio_specdesc_t, del_aubio_specdesc> rolloff(new_aubio_specdesc("rolloff", kWindow));
  AubioPtr<fvec_t, del_fvec> hop(new_fvec(kHop));
  AubioPtr<fvec_t, del_fvec> coefficients(new_fvec(kMfccAll));
  AubioPtr<fvec_t, del_fvec> one(new_fvec(1));
  AubioPtr<cvec_t, del_cvec> grain(new_cvec(kWindow));
  const double hzPerBin = static_cast<double>(kAnalysisRate) / kWindow;

  FrameTrack t;
  for (std::size_t start = 0; start < mono.size(); start += kHop) {
    double power = 0;
    for (std::size_t i = 0; i < kHop; ++i) {
      const float v = start + i < mono.size() ? mono[start + i] : 0.0f;
      hop->data[i] = v;
      power += static_cast<double>(v) * v;
    }
    power /= kHop;
    t.zcr.push_back(aubio_zero_crossing_rate(hop.get()));
    aubio_pvoc_do(pvoc.get(), hop.get(), grain.get());
    aubio_mfcc_do(mfcc.get(), grain.get(), coefficients.get());
    for (unsigned k = 0; k < kMfccCoefficients; ++k) t.mfcc[k].push_back(coefficients->data[k + 1]);
    aubio_specdesc_do(centroid.get(), grain.get(), one.get());
    t.logCentroid.push_back(std::log10(std::max(1.0, one->data[0] * hzPerBin)));
    aubio_specdesc_do(spread.get(), grain.get(), one.get());
    t.logSpread.push_back(
        std::log10(std::max(1.0, std::sqrt(std::max(0.0f, one->data[0])) * hzPerBin)));
    aubio_specdesc_do(rolloff.get(), grain.get(), one.get());
    t.logRolloff.push_back(std::log10(std::max(1.0, one->data[0] * hzPerBin)));
    double logSum = 0, sum = 0;
    for (unsigned b = 0; b < grain->length; ++b) {
      const double m = grain->norm[b] + 1e-9;
      logSum += std::log(m);
      sum += m;
    }
    const double bins = grain->length;
    t.flatnessDb.push_back(10 * std::log10(std::exp(logSum / bins) / (sum / bins)));
    t.power.push_back(power);
    t.powerDb.push_back(10 * std::log10(power + kSilentPower));
  }
  return t;
}

}  // namespace

std::array<float, kFeatureCount> featureWeights() {
  std::array<float, kFeatureCount> w{};
  w.fill(1.0f);
  w[kLoudnessLufs] = 0.3f;
  w[kLogDuration] = 0.6f;
  for (int k = 0; k < kMfccCoefficients; ++k) {
    w[kMfccMean0 + k] = 0.5f;
    w[kMfccDeviation0 + k] = 0.35f;
  }
  return w;
}

Features describeSound(const platform::DecodedSound& s) {
  Features f(kFeatureCount, 0.0f);
  f[kLoudnessLufs] = static_cast<float>(kSilenceLufs);
  const double seconds = s.sampleRate > 0 ? static_cast<double>(s.totalFrames) / s.sampleRate : 0;
  f[kLogDuration] = static_cast<float>(std::log10(std::max(seconds, 1e-3)));
  if (s.channels <= 0 || s.sampleRate <= 0) return f;
  const std::size_t frames = s.samples.size() / static_cast<std::size_t>(s.channels);
  if (frames == 0) return f;

  f[kLoudnessLufs] = static_cast<float>(integratedLoudness(s, frames));
  const FrameTrack t = trackFrames(monoAtAnalysisRate(s, frames));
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
  const double attack = (static_cast<double>(loudest - t.powerDb.begin()) + 0.5) * hopSeconds;
  f[kLogAttack] = static_cast<float>(std::log10(attack));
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

}  // namespace tonefield::analysis
