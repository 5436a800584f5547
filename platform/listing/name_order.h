// The order of a folder listing: names compared without regard to case, the
// exact bytes breaking ties, so that the order is total and stable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::listing {

// The indexes of names, bare names and not paths, in listing order.
std::vector<std::size_t> nameOrder(const std::vector<std::string>& names);

// True when name a comes before name b in listing order.
bool nameBefore(const std::string& a, const std::string& b);

}  // namespace platform::listing
