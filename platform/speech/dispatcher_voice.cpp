#include "platform/speech/dispatcher_voice.h"

#include <libspeechd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/speech/engine_scales.h"

namespace platform::speech {
namespace {

// The library's callbacks carry no user data, so the ended messages of the
// process's one connection are kept here.
struct EndedMessages {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::size_t> ids;
};

EndedMessages& endedMessages() {
  static EndedMessages ended;
  return ended;
}

// Runs on the library's reader thread when a message ends or is cancelled.
void onMessageEnded(std::size_t messageId, std::size_t /*clientId*/,
                    SPDNotificationType /*state*/) {
  auto& ended = endedMessages();
  {
    std::lock_guard lock(ended.mutex);
    ended.ids.insert(messageId);
  }
  ended.changed.notify_all();
}

class DispatcherVoice final : public Voice {
 public:
  explicit DispatcherVoice(SPDConnection* connection) : connection_(connection) {}
  ~DispatcherVoice() override { spd_close(connection_); }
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
    // Text priority: a newer announcement cancels this one, which then ends.
    const int id = spd_say(connection_, SPD_TEXT, text.c_str());
    if (id < 0) return false;
    auto& ended = endedMessages();
    std::unique_lock lock(ended.mutex);
    const bool done = ended.changed.wait_for(lock, speakTimeLimit(text.size()), [&] {
      return ended.ids.count(static_cast<std::size_t>(id)) != 0;
    });
    lock.unlock();
    if (!done) spd_cancel(connection_);
    return done;
  }

 private:
  SPDConnection* connection_;
};

}  // namespace

std::unique_ptr<Voice> openDispatcherVoice() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("voxlet", "announcement", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
  std::free(error);
  if (connection == nullptr) return nullptr;
  connection->callback_end = onMessageEnded;
  connection->callback_cancel = onMessageEnded;
  if (spd_set_notification_on(connection, SPD_END) != 0 ||
      spd_set_notification_on(connection, SPD_CANCEL) != 0) {
    spd_close(connection);
    return nullptr;
  }
  return std::make_unique<DispatcherVoice>(connection);
}

}  // namespace platform::speech
