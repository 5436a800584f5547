/*
 * Compares the listing's own name order with Qt's case-insensitive comparison, which serves as the
 * reference. One test checks nameBefore on each pair of sample names, the other checks the
 * complete order that nameOrder gives.
 */
#include "platform/listing/name_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

namespace {

// The order a listing had when every comparison went through Qt: names
// compared as Qt folds their case, the bytes breaking ties.
bool qtBefore(const std::string& a, const std::string& b) {
  const int order = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
                        .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                                 Qt::CaseInsensitive);
  // "A.wav" and "a.wav" are equal once case is folded, so the bytes decide and "A.wav" comes
  // first. Different names therefore never tie.
  return order != 0 ? order < 0 : a < b;
}

const std::vector<std::string> kNames{
    "a.wav",
    "A.wav",
    "a",
    "a.WAV",
    "b.wav",
    "B",
    "_x.wav",
    "[x.wav",
    "~x.wav",
    "0.wav",
    "Zed.wav",
    "z",
    "\xc3\xa9.wav",
    "\xc3\x89.wav",
    "e.wav",
    "\xc3\x9f.wav",
    "ss.wav",
    "\xff\xfe.wav",
    "\xe2\x84\xaa.wav",
    "k.wav",
    "\xf0\x9f\x8e\xb5.wav",
    "\xef\xbf\xbd.wav",
    "a b.wav",
    "a-b.wav",
};

TEST(NameOrderTest, AgreesWithQtOnEveryPair) {
  for (const auto& a : kNames) {
    // Includes each name against itself, where both sides must say false, as a sort requires.
    for (const auto& b : kNames) {
      EXPECT_EQ(platform::listing::nameBefore(a, b), qtBefore(a, b)) << a << " / " << b;
    }
  }
}

TEST(NameOrderTest, SortsAsQtWould) {
  std::vector<std::string> expected = kNames;
  std::stable_sort(expected.begin(), expected.end(), qtBefore);
  std::vector<std::string> sorted;
  // nameOrder returns indexes into its input, not names.
  for (std::size_t i : platform::listing::nameOrder(kNames)) sorted.push_back(kNames[i]);
  EXPECT_EQ(sorted, expected);
}

}  // namespace
