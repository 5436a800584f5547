// Number conversions shared by the operations of the main window.
#pragma once

#include <cmath>
#include <string>

namespace tonefield {

// Rounds to the nearest whole number, an exact half to the even neighbour.
inline double roundHalfEven(double v) {
  const double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
  return r;
}

// The board distance: sqrt(dx^2 + dy^2) in double precision, fraction dropped.
inline double boardDistance(double dx, double dy) {
  return std::floor(std::sqrt(dx * dx + dy * dy));
}

// A count as plain decimal digits.
inline std::string decimal(long long n) {
  return std::to_string(n);
}

}  // namespace tonefield
