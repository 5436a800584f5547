/*
 * Compares the block that toclipboard puts on the fake clipboard with bytes built by hand from
 * header, or, for long lists, with the names that readDropFiles gets back.
 */
#include <gmock/gmock.h>

#include "board_fixture.h"
#include "platform/dropfiles.h"

namespace tonefield::testing {
namespace {

using ::testing::ElementsAreArray;

// The first four bytes hold the offset of the names, low byte first; 20 is the size of the
// DROPFILES header itself. Its zero wide flag marks single-byte names.
std::vector<std::uint8_t> header() {
  std::vector<std::uint8_t> h(20, 0);
  h[0] = 20;
  return h;
}

class ClipboardExportTest : public BoardFixture {};

TEST_F(ClipboardExportTest, TwoFilesMakeThe542ByteBlock) {
  form.List2 = {"C:\\w\\a.wav", "C:\\w\\b.wav"};
  form.toclipboard();
  auto expected = header();
  for (const char* path : {"C:\\w\\a.wav", "C:\\w\\b.wav"}) {
    expected.insert(expected.end(), path, path + 10);
    expected.push_back(0);
  }
  // 20 header bytes, two paths of 10 bytes with a nul each, then 500 nuls: 20 + 22 + 500 = 542.
  expected.resize(542, 0);
  ASSERT_TRUE(fake.clipboard.drop.has_value());
  EXPECT_THAT(*fake.clipboard.drop, ElementsAreArray(expected));
}

TEST_F(ClipboardExportTest, EmptySelectionIsTheHeaderAnd502Nuls) {
  form.toclipboard();
  auto expected = header();
  expected.resize(20 + 502, 0);
  EXPECT_THAT(*fake.clipboard.drop, ElementsAreArray(expected));
}

TEST_F(ClipboardExportTest, EverySelectedFileIsExportedBeyond501) {
  for (const int n : {501, 700}) {
    SCOPED_TRACE(n);
    form.List2 = numberedNames(n);
    form.toclipboard();
    EXPECT_EQ(platform::readDropFiles(*fake.clipboard.drop), form.List2);
    // A name is 8 bytes and a nul, and one more nul ends the list: 501 names give 20 + 4509 + 1 =
    // 4530.
    EXPECT_EQ(fake.clipboard.drop->size(), 20u + 9u * n + 1u);
  }
}

// The old text goes although no drop replaces it.
TEST_F(ClipboardExportTest, ABusyClipboardStaysEmpty) {
  fake.clipboard.textContent = "old";
  fake.clipboard.busy = true;
  form.List2 = {"/w/a.wav"};
  form.toclipboard();
  EXPECT_FALSE(fake.clipboard.drop.has_value());
  EXPECT_FALSE(fake.clipboard.textContent.has_value());
}

}  // namespace
}  // namespace tonefield::testing
