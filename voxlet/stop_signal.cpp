/*
 * Blocks SIGTERM and lets a detached thread wait for it; that thread and setSpeakingVoice share
 * the current voice under one mutex.
 */
#include "voxlet/stop_signal.h"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace voxlet {
namespace {

// Held while a stop runs, so the voice cannot be destroyed under it.
std::mutex speakingMutex;
platform::Voice* speaking = nullptr;

sigset_t terminateSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void stopOnTerminate() {
  const sigset_t set = terminateSet();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread([set] {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) std::_Exit(128 + SIGTERM);
    std::lock_guard lock(speakingMutex);
    if (speaking != nullptr) speaking->stop();
    // Leaves with the lock still held, so a thread waiting in setSpeakingVoice cannot go on and
    // end the process with another status first.
    std::_Exit(128 + SIGTERM);
  }).detach();
}

void setSpeakingVoice(platform::Voice* voice) {
  std::lock_guard lock(speakingMutex);
  speaking = voice;
}

}  // namespace voxlet
