// The desktop clipboard. Called on the window thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The formats the clipboard monitor asks about. Codes follow the file-drop
// program's own numbering so that the monitor's table reads as a table.
enum ClipFormat : int {
  kFormatText = 1,
  kFormatBitmap = 2,
  kFormatMetafile = 3,
  kFormatDib = 8,
  kFormatPalette = 9,
  kFormatFiles = 15,
  kFormatLink = 0xBF00,
  kFormatRtf = 0xBF01,
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empties the clipboard of every format.
  virtual void clear() = 0;
  // Hands a file-drop block (see dropfiles.h) to the clipboard, which offers
  // its file list in the desktop's own forms. False when the clipboard is busy.
  virtual bool putFileDrop(const std::vector<std::uint8_t>& block) = 0;
  virtual bool hasFormat(int format) = 0;
  virtual std::string text() = 0;
  // The files of the clipboard's file drop in order; nullopt when the
  // clipboard cannot be opened or holds no file drop.
  virtual std::optional<std::vector<std::string>> files() = 0;
};

}  // namespace platform
