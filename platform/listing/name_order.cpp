#include "platform/listing/name_order.h"

#include <QString>
#include <algorithm>
#include <cstddef>

namespace platform::listing {
namespace {

bool isAscii(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

char lowerAscii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Names outside ASCII are compared as Qt folds their case, code unit by code
// unit; for two ASCII names that order is the order of their lowered bytes.
int compareFolded(const std::string& a, const std::string& b) {
  const QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  return left.compare(right, Qt::CaseInsensitive);
}

// A name with its sort key worked out once: sorting compares keys only.
struct Keyed {
  const std::string* name;
  std::string lowered;  // the lowered bytes, for an ASCII name
  bool ascii = true;
  std::size_t index = 0;
};

bool keyedBefore(const Keyed& a, const Keyed& b) {
  const int order =
      a.ascii && b.ascii ? a.lowered.compare(b.lowered) : compareFolded(*a.name, *b.name);
  return order != 0 ? order < 0 : *a.name < *b.name;
}

Keyed keyed(const std::string& name, std::size_t index) {
  Keyed k{&name, {}, isAscii(name), index};
  if (k.ascii) {
    k.lowered = name;
    for (char& ch : k.lowered) ch = lowerAscii(ch);
  }
  return k;
}

}  // namespace

bool nameBefore(const std::string& a, const std::string& b) {
  return keyedBefore(keyed(a, 0), keyed(b, 1));
}

std::vector<std::size_t> nameOrder(const std::vector<std::string>& names) {
  std::vector<Keyed> keys;
  keys.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) keys.push_back(keyed(names[i], i));
  std::sort(keys.begin(), keys.end(), keyedBefore);
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const Keyed& k : keys) order.push_back(k.index);
  return order;
}

}  // namespace platform::listing
