// Prints how well the arrangement by sound keeps families together on the
// board of a generated library (make_family_library): the share of each
// file's up to four board neighbours from its own family, arranged by sound
// and by name. With --check, ends with status 1 when the share by sound is
// below the goal.
//   arrangement_quality FOLDER [--check | --map]
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/sndfile/sndfile_reader.h"
#include "tonefield/analysis/analyse_files.h"
#include "tonefield/analysis/grid_arrangement.h"
#include "tonefield/analysis/standardise.h"

namespace {

constexpr double kGoal = 0.8;

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is defined only for unsigned char values and EOF, so a byte above 127 must not reach
    // it as a negative char.
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: arrangement_quality FOLDER [--check]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string flag = argc > 2 ? argv[2] : "";
  const bool check = flag == "--check";
  std::ifstream list(folder + "/families.txt");
  std::vector<std::pair<std::string, std::string>> files;
  // Reads blank-separated pairs, so neither a name nor a family may contain a space; a list that
  // cannot be opened yields no pairs and ends in the error below.
  for (std::string name, family; list >> name >> family;) files.emplace_back(name, family);
  if (files.empty()) {
    std::fprintf(stderr, "arrangement_quality: no families.txt in %s\n", folder.c_str());
    return 2;
  }
  // This order is the arrangement by name, and familyOfFile and paths share its index, so files
  // must not be reordered after the loop below.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return lessIgnoringCase(a.first, b.first); });
  std::map<std::string, int> familyNumber;
  std::vector<int> familyOfFile;
  std::vector<std::string> paths;
  for (const auto& [name, family] : files) {
    // emplace keeps the number of a known family and gives a new one the current map size:
    // families x, y, x become 0, 1, 0.
    familyOfFile.push_back(
        familyNumber.emplace(family, static_cast<int>(familyNumber.size())).first->second);
    paths.push_back(folder + "/" + name);
  }

  const auto reader = platform::sndfile::makeSndfileReader();
  std::atomic<std::size_t> done{0};
  const std::atomic<bool> cancel{false};
  const auto analysed = tonefield::analysis::analyseFiles(
      *reader, paths, tonefield::analysis::analysisThreads(), done, cancel);
  std::vector<tonefield::analysis::Features> features;
  for (const auto& a : analysed) features.push_back(a.features);

  // The square of the side always exceeds the file count: 99 files give 10, 100 give 11.
  const int side = static_cast<int>(std::floor(std::sqrt(static_cast<double>(paths.size())))) + 1;
  const auto itemOfCell = tonefield::analysis::arrangeOnGrid(features, side);
  std::vector<int> bySound;
  for (std::size_t item : itemOfCell) bySound.push_back(familyOfFile[item]);
  const double sound = tonefield::analysis::neighbourAgreement(bySound, side);
  // Needs no mapping from cell to file as the sound arrangement does: file k simply sits in cell
  // k.
  const double name = tonefield::analysis::neighbourAgreement(familyOfFile, side);
  // The ceiling the features allow: each file's four nearest in feature space.
  const Eigen::MatrixXf x = tonefield::analysis::standardise(features);
  double nearestSame = 0;
  for (Eigen::Index i = 0; i < x.rows(); ++i) {
    std::vector<std::pair<float, int>> d;
    for (Eigen::Index j = 0; j < x.rows(); ++j) {
      if (j != i)
        d.emplace_back((x.row(i) - x.row(j)).squaredNorm(),
                       familyOfFile[static_cast<std::size_t>(j)]);
    }
    // Only the four smallest distances need ordering; on a tie the pair compares family numbers,
    // so the lower number comes first.
    std::partial_sort(d.begin(), d.begin() + 4, d.end());
    for (int k = 0; k < 4; ++k)
      nearestSame +=
          d[static_cast<std::size_t>(k)].second == familyOfFile[static_cast<std::size_t>(i)];
  }
  // Each file contributed four neighbours: with 10 files, 30 hits give 30 / 40 = 0.75.
  nearestSame /= 4.0 * static_cast<double>(x.rows());
  std::printf("files: %zu in %zu families\n", paths.size(), familyNumber.size());
  std::printf("same-family neighbours, arranged by sound: %.3f share (goal >= %.1f)\n", sound,
              kGoal);
  std::printf("same-family neighbours, four nearest in feature space: %.3f share\n", nearestSame);
  std::printf("same-family neighbours, arranged by name: %.3f share\n", name);
  if (flag == "--map") {
    for (std::size_t k = 0; k < bySound.size(); ++k) {
      // Family 0 prints as 'a', 1 as 'b'; with side 4 the row ends after k = 3, as (3 + 1) % 4 is
      // 0.
      std::printf("%c%s", 'a' + bySound[k], (k + 1) % static_cast<std::size_t>(side) ? "" : "\n");
    }
    std::printf("\n");
  }
  // Compares the unrounded share, so 0.7996 prints as 0.800 yet fails the check; exactly the goal
  // passes.
  return check && sound < kGoal ? 1 : 0;
}
