#include "platform/speech/dispatcher_voice.h"

#include <libspeechd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/speech/engine_scales.h"

namespace platform::speech {
namespace {

// Gives up on a text that has not begun after this long in the daemon's queue.
constexpr std::chrono::seconds kQueueTimeLimit{60};
// Stops waiting for the daemon to confirm a cancel after this long.
constexpr std::chrono::milliseconds kCancelTimeLimit{1000};

// The library's callbacks carry no user data, so what happened to the
// messages of the process's one connection is kept here.
struct MessageEvents {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::size_t> begun;
  std::set<std::size_t> ended;
};

// Never destroyed: the library's reader thread of a connection left open
// (a daemon that stopped answering) may still report events at exit.
MessageEvents& messageEvents() {
  static auto* events = new MessageEvents;
  return *events;
}

void record(std::set<std::size_t> MessageEvents::*which, std::size_t messageId) {
  auto& events = messageEvents();
  {
    std::lock_guard lock(events.mutex);
    (events.*which).insert(messageId);
  }
  events.changed.notify_all();
}

// Run on the library's reader thread.
void onMessageBegun(std::size_t messageId, std::size_t /*clientId*/,
                    SPDNotificationType /*state*/) {
  record(&MessageEvents::begun, messageId);
}

void onMessageEnded(std::size_t messageId, std::size_t /*clientId*/,
                    SPDNotificationType /*state*/) {
  record(&MessageEvents::ended, messageId);
}

class DispatcherVoice final : public Voice {
 public:
  explicit DispatcherVoice(SPDConnection* connection) : connection_(connection) {}
  ~DispatcherVoice() override {
    // Leaves the connection to the process's end when the daemon stopped
    // answering: closing would wait for it.
    if (!unanswered_.load(std::memory_order_relaxed)) spd_close(connection_);
  }
  DispatcherVoice(const DispatcherVoice&) = delete;
  DispatcherVoice& operator=(const DispatcherVoice&) = delete;

  bool setRate(int rate) override {
    return spd_set_voice_rate(connection_, dispatcherRate(rate)) == 0;
  }

  bool setVolume(int volume) override {
    return spd_set_volume(connection_, dispatcherVolume(volume)) == 0;
  }

  bool speak(const std::string& text) override {
    // Sends nothing for an empty text: the daemon would report no end for it.
    if (text.empty()) return true;
    // Message priority: a newer announcement does not cancel this one.
    // The daemon cannot overlap two texts, so it queues them: its limit, not ours.
    const int sent = spd_say(connection_, SPD_MESSAGE, text.c_str());
    if (sent < 0) return false;
    const auto id = static_cast<std::size_t>(sent);
    auto& events = messageEvents();
    std::unique_lock lock(events.mutex);
    const auto ended = [&] { return events.ended.count(id) != 0; };
    // The time limit counts from when this text begins, not from its wait
    // behind texts that other announcements queued first.
    const bool begun = events.changed.wait_for(
        lock, kQueueTimeLimit, [&] { return ended() || events.begun.count(id) != 0; });
    const bool done = begun && events.changed.wait_for(lock, speakTimeLimit(text.size()), ended);
    lock.unlock();
    if (!done) cancelWithin(kCancelTimeLimit);
    return done;
  }

  // The daemon speaks on after voxlet ends unless told: cancels this
  // connection's texts, which also ends the wait in speak.
  void stop() override { cancelWithin(kCancelTimeLimit); }

 private:
  // Cancels this connection's texts on a helper thread: a daemon stuck in its
  // audio output may never answer the request.
  void cancelWithin(std::chrono::milliseconds limit) {
    auto answered = std::make_shared<std::promise<void>>();
    auto reply = answered->get_future();
    std::thread([connection = connection_, answered] {
      spd_cancel(connection);
      answered->set_value();
    }).detach();
    if (reply.wait_for(limit) != std::future_status::ready) {
      unanswered_.store(true, std::memory_order_relaxed);
    }
  }

  SPDConnection* connection_;
  // Set when a cancel went unanswered: by speak on its thread when its text
  // is late, and by stop on whichever thread calls it, both perhaps at once.
  // Relaxed on both sides: the flag carries no other data with it, and the
  // destructor's read needs no fence of its own, since a stop must be over
  // before the voice is destroyed and whatever orders that (in voxlet the
  // mutex of setSpeakingVoice, or joining the stopping thread) orders its
  // store before the read too.
  std::atomic<bool> unanswered_{false};
};

}  // namespace

std::unique_ptr<Voice> openDispatcherVoice() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("voxlet", "announcement", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
  std::free(error);
  if (connection == nullptr) return nullptr;
  connection->callback_begin = onMessageBegun;
  connection->callback_end = onMessageEnded;
  connection->callback_cancel = onMessageEnded;
  if (spd_set_notification_on(connection, SPD_BEGIN) != 0 ||
      spd_set_notification_on(connection, SPD_END) != 0 ||
      spd_set_notification_on(connection, SPD_CANCEL) != 0) {
    spd_close(connection);
    return nullptr;
  }
  return std::make_unique<DispatcherVoice>(connection);
}

}  // namespace platform::speech
