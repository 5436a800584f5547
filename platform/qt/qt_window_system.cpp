#include "platform/qt/qt_window_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <algorithm>
#include <cstdlib>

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

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads the names of folder as raw bytes; names need not be valid UTF-8.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

QString shown(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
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

std::vector<std::string> QtWindowSystem::listFiles(const std::string& folder,
                                                   const std::string& prefix,
                                                   const std::string& suffix) {
  const QString wantedPrefix = shown(prefix), wantedSuffix = shown(suffix);
  const std::string base = folder == "/" ? folder : folder + "/";
  std::vector<std::pair<QString, std::string>> found;
  for (auto& name : namesIn(folder)) {
    if (name.empty() || name[0] == '.') continue;
    const QString text = shown(name);
    if (!text.startsWith(wantedPrefix, Qt::CaseInsensitive) ||
        !text.endsWith(wantedSuffix, Qt::CaseInsensitive) ||
        text.size() < wantedPrefix.size() + wantedSuffix.size() || !isRegularFile(base + name)) {
      continue;
    }
    found.emplace_back(text, std::move(name));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const int order = a.first.compare(b.first, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& entry : found) names.push_back(std::move(entry.second));
  return names;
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
