// The recorded-word phrase builders: numbers and board coordinates turned
// into queues of word-file paths in List1.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

inline constexpr double kMillion = 1000000;
inline constexpr int kLetterColumns = 19;

// Writes x in plain decimal digits, with a fraction only when x has one.
std::string numberText(double x) {
  std::array<char, 512> buf{};
  x += 0.0;  // turns -0 into 0
  const auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), end);
}

// Rounds n to whole (halves to even), then divides by d dropping the fraction.
double wholeQuotient(double n, double d) {
  return std::trunc(roundHalfEven(n) / d);
}

// Appends the word files of one phrase to a queue.
class Phrase {
 public:
  Phrase(std::vector<std::string>& queue, const std::string& folder)
      : queue_(queue), prefix_(folder + "/sounds/") {}

  void word(std::string_view w) { queue_.push_back(prefix_ + std::string(w) + ".wav"); }
  void number(double x) { word(numberText(x)); }

  // Speaks the millions, thousands and below-thousand groups of n; a count
  // of millions is spoken the same way, so any finite n stays in range.
  void groups(double n) {
    if (n >= kMillion) {
      // Splits by fmod, which is exact, so that no product overflows or drifts.
      const double whole = roundHalfEven(n);
      const double below = std::fmod(whole, kMillion);
      const double millions = std::floor((whole - below) / kMillion);
      groups(millions);
      n = (n - whole) + below;
      word("million");
    }
    if (n >= 1000) {
      const double k = n;
      belowThousand(wholeQuotient(n, 1000));
      n = k - 1000 * wholeQuotient(k, 1000);
      word("thousand");
    }
    belowThousand(n);
  }

 private:
  void belowThousand(double n) {
    if (n >= 100) {
      const double h = wholeQuotient(n, 100);
      if (h >= 1 && h <= 19) number(h);
      n -= 100 * h;
      word("hundred");
    }
    for (int t = 9; t >= 2; --t) {
      if (std::floor(n / 10) == t) {
        word(std::to_string(10 * t));
        n -= 10 * t;
      }
    }
    if (n >= 1 && n <= 10) {
      number(std::floor(n));
      n -= std::floor(n);
    }
    if (n >= 11 && n <= 19) {
      number(std::floor(n));
      n -= std::floor(n);
    }
    if (n > 0) {
      word("point");
      number(roundHalfEven(n * 10));  // the tenths of n rounded to one place
    }
  }

  std::vector<std::string>& queue_;
  std::string prefix_;
};

}  // namespace

void Form1::saynumber(double temp) {
  // Speaks no infinity and no NaN: neither has groups to name.
  if (!std::isfinite(temp)) return;
  Phrase phrase(List1, programFolder);
  if (temp == 0) phrase.word("0");
  phrase.groups(temp);
}

void Form1::saycoords(double tempa, double tempb) {
  Phrase phrase(List1, programFolder);
  for (int k = 1; k <= kLetterColumns; ++k) {
    if (tempa == k) phrase.word(std::string(1, static_cast<char>('a' + k - 1)));
  }
  phrase.number(lastRow - tempb);
}

}  // namespace tonefield
