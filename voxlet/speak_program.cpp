/*
 * Carries one request from argument text to exit status, leaving at the first step that fails with
 * that step's outcome and a reason.
 */
#include "voxlet/speak_program.h"

#include <variant>

#include "voxlet/arguments.h"
#include "voxlet/stop_signal.h"

namespace voxlet {

Result speakArgumentText(const std::string& argumentText, platform::SpeechService& speech) {
  const auto parsed = parseArguments(argumentText);
  if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
    return {Outcome::badArguments, describe(*error)};
  }
  const auto& arguments = std::get<Arguments>(parsed);
  const auto voice = speech.createVoice();
  if (!voice) return {Outcome::noEngine, "no speech engine available"};
  if (!voice->setRate(arguments.rate)) return {Outcome::settingRefused, "rate refused"};
  if (!voice->setVolume(arguments.volume)) return {Outcome::settingRefused, "volume refused"};
  setSpeakingVoice(voice.get());
  const bool spoken = voice->speak(arguments.text);
  // Withdrawn before either return below, since the voice is destroyed when the function ends and
  // the stop watcher must not keep its pointer.
  setSpeakingVoice(nullptr);
  if (!spoken) return {Outcome::speakFailed, "speaking failed"};
  return {};
}

}  // namespace voxlet
