#include "platform/qt/qt_window_system.h"

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <algorithm>
#include <cstdlib>

#include "platform/listing/folder_walk.h"
#include "platform/log_text.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/x11_pointer_warp.h"

namespace platform::qt {
namespace {

// Reads the executable's own path byte for byte; Qt's path decoding would
// mangle names that are not valid UTF-8.
std::string executablePath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace

void keepPointerMovesCurrent() {
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
  installX11PointerWarp();
}

QtWindowSystem::QtWindowSystem(Logger& log, std::string lockPath)
    : log_(log),
      window_(std::make_unique<MainWindow>()),
      lock_(lockPath.empty() ? posix::defaultInstanceLockPath("tonefield") : std::move(lockPath)) {
  // The program ends through endProgram alone, never by its last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
  keepPointerMovesCurrent();
  // Xwayland carries out a warp on the compositor's pointer too only while
  // the X cursor is hidden; with it shown, only X's copy of the pointer would
  // go back to the centre and the compositor's would drift to the screen's edge.
  if (x11OnXwayland()) window_->setCursor(Qt::BlankCursor);
}

QtWindowSystem::~QtWindowSystem() = default;

int QtWindowSystem::run() {
  if (ended_) return 0;
  looping_ = true;
  const int status = QApplication::exec();
  looping_ = false;
  return status;
}

bool QtWindowSystem::claimSingleInstance() {
  switch (lock_.claim()) {
    case posix::InstanceLock::Claim::kHeld:
      return true;
    case posix::InstanceLock::Claim::kTakenByAnother:
      return false;
    case posix::InstanceLock::Claim::kUnavailable:
      break;
  }
  // Runs on without the check: a lock that cannot be made proves no other copy.
  if (!lockFailureReported_) {
    log_.log("no single-copy check: " + logText(lock_.unavailableReason()));
    lockFailureReported_ = true;
  }
  return true;
}

std::string QtWindowSystem::programFolder() {
  std::string exe = executablePath();
  if (exe.empty()) return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::vector<std::string> QtWindowSystem::listFiles(const FileQuery& query) {
  return listing::walkFolder(query, [](const std::string& why) {
    std::fprintf(stderr, "tonefield: %s\n", logText(why).c_str());
  });
}

void QtWindowSystem::setCaption(const std::string& caption) {
  window_->setWindowTitle(QString::fromStdString(caption));
}

void QtWindowSystem::showMessage(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtWindowSystem::processEvents() {
  if (ended_) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  leaveIfEndedInPump();
}

void QtWindowSystem::waitAndProcessEvents() {
  if (ended_) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  leaveIfEndedInPump();
}

void QtWindowSystem::leaveIfEndedInPump() {
  if (!ended_) return;
  std::fflush(nullptr);
  std::_Exit(0);
}

std::unique_ptr<Timer> QtWindowSystem::createTimer(std::function<void()> onTick) {
  return std::make_unique<QtTimer>(ended_, std::move(onTick));
}

void QtWindowSystem::watchActivation(std::function<void(bool)> onChange) {
  window_->addActivationWatcher(std::move(onChange));
}

void QtWindowSystem::endProgram() {
  if (ended_) return;
  ended_ = true;
  window_->detach();
  if (beforeEnd_) beforeEnd_();
  if (looping_) QCoreApplication::exit(0);
}

}  // namespace platform::qt
