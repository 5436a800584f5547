// Keeps the clipboard's data offered after this program ends: when it owns
// the clipboard at its end, it starts the holder program (clipholder, beside
// the executable), which copies every target over X, takes the clipboard and
// serves it until another client takes it. Once the holder owns it, Qt no
// longer does, so Qt does not wait for a clipboard manager at exit either.
#pragma once

#include <chrono>
#include <string>

#include "platform/log.h"
#include "platform/qt/qt_clipboard.h"

namespace platform::qt {

class ClipboardHandover {
 public:
  // clipboard and log must outlive this object; log takes the diagnostics.
  ClipboardHandover(QtClipboard& clipboard, std::string holderPath, Logger& log);

  // Hands the clipboard over if this program owns it, waiting at most
  // timeout; runs the event loop meanwhile (no user input) so that Qt
  // answers the holder's requests. True when the holder owns the clipboard
  // and Qt has seen it go.
  bool handOver(std::chrono::milliseconds timeout = std::chrono::milliseconds(700));

 private:
  QtClipboard& clipboard_;
  std::string holderPath_;
  Logger& log_;
};

}  // namespace platform::qt
