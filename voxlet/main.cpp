// voxlet: speaks the text of its argument text and ends; prints nothing.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/speech/system_speech.h"
#include "voxlet/arguments.h"
#include "voxlet/speak_program.h"
#include "voxlet/stop_signal.h"

int main(int argc, char** argv) {
  voxlet::stopOnTerminate();
  // Reads numbers with the user's decimal separator.
  std::setlocale(LC_ALL, "");
  if (voxlet::asksForHelp(argc, argv)) {
    std::fputs(voxlet::helpText(), stdout);
    return 0;
  }
  const auto speech = platform::speech::createSystemSpeechService();
  const auto result = voxlet::speakArgumentText(voxlet::joinArguments(argc, argv), *speech);
  // The one line voxlet ever prints: its answer to whoever ran it, so straight to stderr.
  if (!result.reason.empty()) std::fprintf(stderr, "voxlet: %s\n", result.reason.c_str());
  std::fflush(stderr);
  // Ends at once, without waiting for the engines' threads to wind down.
  std::_Exit(static_cast<int>(result.outcome));
}
