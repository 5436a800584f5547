// The board layout: lists the folder for a filter and lays its files out row
// by row on a square board.
#include <algorithm>
#include <cmath>
#include <string>

#include "tonefield/board/board_listing.h"
#include "tonefield/core/form1.h"
#include "tonefield/core/numbers.h"

namespace tonefield {
namespace {

constexpr const char* kWavPattern = "*.wav";
// The centre of a used square of side cells lies (side - 1) of these from cell 1.
constexpr double kHalfCellSpacing = kCellSpacing / 2;

// The side of the square for n files: the whole part of the root, plus one.
int usedSide(std::size_t n) {
  return static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))) + 1;
}

}  // namespace

void Form1::setboard(const std::string& tempm) {
  ++layoutsRunning;
  layOut(tempm);
  --layoutsRunning;
  runDeferredEvents();
}

void Form1::layOut(const std::string& tempm) {
  Timer1->setEnabled(false);

  for (int s = 0; s < kHearingSlots; ++s) {
    if (hearCol[s] != -1) {
      if (voice[s]) voice[s]->stop();
      hearCol[s] = -1;
    }
  }

  const bool showAll = tempm == " ";
  File1.pattern = showAll ? kWavPattern : tempm + kWavPattern;
  const std::string prefix = File1.pattern.substr(0, File1.pattern.size() - 5);
  File1.items = seams.window.listFiles(boardListing(File1.path, prefix, options));
  spokenNamesIndexed = false;

  // What these events ask for waits for the layout's end; Escape alone acts
  // at once.
  seams.window.processEvents();
  if (programEnded) return;

  const std::size_t n = File1.items.size();
  if (showAll) {
    announce("Showing all, " + decimal(static_cast<long long>(n)) + " files");
  } else {
    announce("Starting with " + tempm + ", " + decimal(static_cast<long long>(n)) + " files");
  }

  // Up to 624 files the board is 25 x 25; a larger listing gets a larger
  // board so that every file has a cell.
  const int side = usedSide(n);
  const int newBoardSide = std::max(kMinBoardSide, side);
  if (newBoardSide != boardSide) {
    boardSide = newBoardSide;
    cellPath.resize(boardSide);
    cellName.resize(boardSide);
    cellX.resize(boardSide);
    cellY.resize(boardSide);
  }
  // One pass in the tables' memory order, column by column, clears every
  // cell and puts entry k = (r - 1) * side + (c - 1) of the listing into cell
  // (c, r): the board that clearing it and then filling it row by row gives.
  // A cleared entry keeps its text buffer, so writing in place allocates
  // little when a large folder is laid out again.
  // The cells change: the last search's matches no longer name them.
  searchMatches.clear();
  searchAt = 0;
  ++boardEdits;
  lastCol = 0;
  lastRow = 0;
  for (int c = 1; c <= boardSide; ++c) {
    for (int r = 1; r <= boardSide; ++r) {
      cellX(c, r) = kCellSpacing * (c - 1);
      cellY(c, r) = kCellSpacing * (r - 1);
      const std::size_t k = static_cast<std::size_t>(r - 1) * side + (c - 1);
      if (c <= side && r <= side && k < n) {
        cellPath(c, r).assign(File1.path).append("/").append(File1.items[k]);
        cellName(c, r) = listedName(File1.items[k]);
        lastCol = std::max(lastCol, c);
        lastRow = std::max(lastRow, r);
      } else {
        cellPath(c, r).clear();
        cellName(c, r).clear();
      }
    }
  }

  // The same files in the same cells, placed by sound when that order is on.
  arrangeBoard();

  cursorX = (side - 1) * kHalfCellSpacing;
  cursorY = (side - 1) * kHalfCellSpacing;
  sethears();
  Timer1->setEnabled(true);
}

}  // namespace tonefield
