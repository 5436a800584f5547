// The Speech Dispatcher voice against a daemon that stops answering: a fake
// daemon on a Unix socket speaks enough of the protocol for one connection,
// queues the text and reports its beginning, and then never answers CANCEL.
// Several threads stop the voice at the moment its own time limit runs out,
// so that speak's cancel and theirs all give up at once; the voice is then
// destroyed without waiting for the daemon.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/speech/dispatcher_voice.h"
#include "platform/speech/engine_scales.h"

namespace {

using namespace std::chrono_literals;

// Serves one client on a fresh socket named in SPEECHD_ADDRESS. Every
// command is answered as done, SPEAK takes the text and reports its message
// as begun; CANCEL is counted and left unanswered. Like a daemon stuck in its
// audio output it never lets go of the connection: it lives, with its
// thread, until the process ends, and so is made with new and never deleted.
class StuckDaemon {
 public:
  explicit StuckDaemon(int messageId) : messageId_(messageId) {
    folder_ = std::filesystem::temp_directory_path() /
              ("tf-speechd-" + std::to_string(getpid()) + "-" + std::to_string(messageId));
    std::filesystem::create_directories(folder_);
    const std::string path = (folder_ / "speechd.sock").string();
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ready_ = listener_ >= 0 &&
             bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(listener_, 1) == 0;
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + path).c_str(), 1);
    if (ready_) std::thread([this] { serve(); }).detach();
  }

  bool ready() const { return ready_; }

  // Waits until the text has been reported as begun.
  bool waitBegun(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return begun_; });
  }

  int cancels() {
    std::lock_guard lock(mutex_);
    return cancels_;
  }

 private:
  void serve() {
    client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    if (client_ < 0) return;
    std::string pending;
    bool receivingText = false;
    char buffer[512];
    for (;;) {
      const ssize_t got = read(client_, buffer, sizeof buffer);
      if (got <= 0) return;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        // Commands are case-blind; the text's lines are kept as they came.
        std::string command = line;
        for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (receivingText) {
          if (line != ".") continue;
          receivingText = false;
          const std::string id = std::to_string(messageId_);
          send("225-" + id + "\r\n225 OK MESSAGE QUEUED\r\n");
          send("701-" + id + "\r\n701-1\r\n701 BEGIN\r\n");
          std::lock_guard lock(mutex_);
          begun_ = true;
          changed_.notify_all();
        } else if (command == "SPEAK") {
          receivingText = true;
          send("230 OK RECEIVING DATA\r\n");
        } else if (command.rfind("CANCEL", 0) == 0) {
          std::lock_guard lock(mutex_);
          ++cancels_;
        } else if (command == "HISTORY GET CLIENT_ID") {
          send("240-1\r\n240 OK CLIENT ID SENT\r\n");
        } else {
          send("200 OK\r\n");
        }
      }
    }
  }

  void send(const std::string& text) {
    [[maybe_unused]] const ssize_t sent = write(client_, text.data(), text.size());
  }

  std::filesystem::path folder_;
  int listener_ = -1;
  int client_ = -1;
  bool ready_ = false;
  int messageId_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool begun_ = false;
  int cancels_ = 0;
};

// The message ids of one process's connections must differ: the voice keeps
// the begun and ended ids of all of them.
int nextMessageId() {
  static int id = 1000;
  return id += 100;
}

TEST(DispatcherVoiceTest, ConcurrentUnansweredCancelsLetTheVoiceEndWithoutTheDaemon) {
  constexpr int kStoppers = 8;
  constexpr int kRounds = 2;
  for (int round = 0; round < kRounds; ++round) {
    StuckDaemon& daemon = *new StuckDaemon(nextMessageId());
    ASSERT_TRUE(daemon.ready());
    auto voice = platform::speech::openDispatcherVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->setRate(2));
    ASSERT_TRUE(voice->setVolume(100));

    const std::string text = "x";
    auto spoken = std::async(std::launch::async, [&] { return voice->speak(text); });
    ASSERT_TRUE(daemon.waitBegun(5s));
    // Starts the stops as speak's own limit runs out, so that every cancel,
    // speak's too, gives up on the daemon at about the same moment.
    std::this_thread::sleep_for(platform::speech::speakTimeLimit(text.size()));
    // Lets the stoppers go at once; sequentially consistent, it publishes nothing.
    std::atomic<bool> go{false};
    std::vector<std::thread> stoppers;
    for (int i = 0; i < kStoppers; ++i) {
      stoppers.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        voice->stop();
      });
    }
    go.store(true);
    for (auto& t : stoppers) t.join();
    EXPECT_FALSE(spoken.get()) << "round " << round;
    EXPECT_GE(daemon.cancels(), 1) << "round " << round;

    // Closing would wait for the stuck daemon forever: the voice must know.
    // Destroyed on a thread of its own, which a hang leaves behind.
    auto gone = std::make_shared<std::promise<void>>();
    auto destroyed = gone->get_future();
    std::thread([voice = std::move(voice), gone]() mutable {
      voice.reset();
      gone->set_value();
    }).detach();
    ASSERT_EQ(destroyed.wait_for(3s), std::future_status::ready)
        << "round " << round << ": the voice waits for a daemon that stopped answering";
  }
}

}  // namespace
