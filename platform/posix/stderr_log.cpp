/*
 * Puts a prefix fixed at construction before each message and sends the result to stderr.
 */
#include "platform/posix/stderr_log.h"

#include <cstdio>

namespace platform::posix {
namespace {

class StderrLogger final : public Logger {
 public:
  explicit StderrLogger(std::string program) : prefix_(std::move(program) + ": ") {}
  void log(const std::string& line) override {
    // Joined first, so another thread's stdio output cannot fall between prefix, text and newline.
    const std::string whole = prefix_ + line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
  }

 private:
  // Includes the separator: "app" is kept as "app: ".
  std::string prefix_;
};

}  // namespace

std::unique_ptr<Logger> makeStderrLogger(std::string program) {
  return std::make_unique<StderrLogger>(std::move(program));
}

}  // namespace platform::posix
