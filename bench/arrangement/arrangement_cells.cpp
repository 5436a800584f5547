// Runs the program's own description and placement on a list of files and
// prints what library_figures.py needs to score them against labels:
//   arrangement_cells LIST
// LIST holds one path a line. The output, one record a line:
//   side S                     the board's side, as the program makes it
//   weights v...               how much each feature counts (featureWeights)
//   raw I v...                 file I's description as analysed
//   vec I v...                 file I's row as the placement compares it
//   mfcc I v...                file I's plain MFCC summary for the baseline:
//                              13 coefficient means, then 13 deviations
//   cells i0 i1 ...            the file in each cell, arranged by sound
// The baseline summary is computed here, apart from the description, so that
// it stays the same whatever the description becomes.
#include <aubio/aubio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resample.h"
#include "platform/sndfile/sndfile_reader.h"
#include "tonefield/analysis/analyse_files.h"
#include "tonefield/analysis/describe_sound.h"
#include "tonefield/analysis/grid_arrangement.h"
#include "tonefield/analysis/standardise.h"

namespace {

constexpr int kRate = 22050;
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
constexpr uint_t kFilters = 40;
constexpr uint_t kCoefficients = 13;

// Means and deviations of the MFCCs (c0 included) over every frame.
std::vector<double> mfccSummary(const std::vector<float>& mono) {
  aubio_pvoc_t* pv = new_aubio_pvoc(kWindow, kHop);
  aubio_mfcc_t* mfcc = new_aubio_mfcc(kWindow, kFilters, kCoefficients, kRate);
  fvec_t* in = new_fvec(kHop);
  cvec_t* spectrum = new_cvec(kWindow);
  fvec_t* out = new_fvec(kCoefficients);
  std::vector<double> sum(kCoefficients, 0.0), square(kCoefficients, 0.0);
  std::size_t frames = 0;
  for (std::size_t start = 0; start < mono.size(); start += kHop) {
    for (uint_t i = 0; i < kHop; ++i) {
      in->data[i] = start + i < mono.size() ? mono[start + i] : 0.0f;
    }
    aubio_pvoc_do(pv, in, spectrum);
    aubio_mfcc_do(mfcc, spectrum, out);
    for (uint_t k = 0; k < kCoefficients; ++k) {
      const double v = std::isfinite(out->data[k]) ? out->data[k] : 0.0;
      sum[k] += v;
      square[k] += v * v;
    }
    ++frames;
  }
  std::vector<double> summary(2 * kCoefficients, 0.0);
  for (uint_t k = 0; k < kCoefficients && frames > 0; ++k) {
    const double m = sum[k] / static_cast<double>(frames);
    summary[k] = m;
    summary[kCoefficients + k] =
        std::sqrt(std::max(0.0, square[k] / static_cast<double>(frames) - m * m));
  }
  del_fvec(out);
  del_cvec(spectrum);
  del_fvec(in);
  del_aubio_mfcc(mfcc);
  del_aubio_pvoc(pv);
  return summary;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: arrangement_cells LIST\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  std::vector<std::string> paths;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty()) paths.push_back(line);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "arrangement_cells: no files listed in %s\n", argv[1]);
    return 2;
  }
  namespace an = tonefield::analysis;
  const auto reader = platform::sndfile::makeSndfileReader();
  std::atomic<std::size_t> done{0};
  const std::atomic<bool> cancel{false};
  const auto analysed = an::analyseFiles(*reader, paths, an::analysisThreads(), done, cancel);
  std::vector<an::Features> features;
  for (const auto& a : analysed) features.push_back(a.features);

  const int side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(paths.size())))) + 1;
  std::printf("side %d\nweights", side);
  for (float w : an::featureWeights()) std::printf(" %.7g", static_cast<double>(w));
  std::printf("\n");
  const Eigen::MatrixXf x = an::standardise(features);
  an::SoundDescriber describer;
  std::vector<float> resampled;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::printf("raw %zu", i);
    for (float v : features[i]) std::printf(" %.7g", static_cast<double>(v));
    std::printf("\nvec %zu", i);
    for (Eigen::Index k = 0; k < x.cols(); ++k) {
      std::printf(" %.7g", static_cast<double>(x(static_cast<Eigen::Index>(i), k)));
    }
    std::vector<float> mono;
    if (reader->read(paths[i], an::kMaxAnalysisSeconds, describer)) {
      mono.assign(describer.mono(), describer.mono() + describer.monoFrames());
    }
    const auto info = reader->info(paths[i]);
    if (info && info->sampleRate != kRate && !mono.empty()) {
      platform::resampleMono(mono.data(), mono.size(), info->sampleRate, kRate, resampled);
      mono = resampled;
    }
    std::printf("\nmfcc %zu", i);
    for (double v : mfccSummary(mono)) std::printf(" %.7g", v);
    std::printf("\n");
  }
  std::printf("cells");
  for (std::size_t item : an::arrangeOnGrid(features, side)) std::printf(" %zu", item);
  std::printf("\n");
  return 0;
}
