// TEMPORARY STAND-INS for the Qt clipboard, process starter and clipboard
// monitor window; swapped at merge.
#include <QProcess>
#include <QStringList>

#include "app/standins/standins.h"

namespace standins {
namespace {

// Reads find an empty clipboard, yet putFileDrop reports success although it drops the bytes, so a
// caller goes on as if the files had been copied. files() gives nullopt, no list at all, rather
// than an empty list.
class EmptyClipboard final : public platform::Clipboard {
 public:
  void clear() override {}
  bool putFileDrop(const std::vector<std::uint8_t>&) override { return true; }
  bool hasFormat(int) override { return false; }
  std::string text() override { return {}; }
  std::optional<std::vector<std::string>> files() override { return std::nullopt; }
};

class DetachedStarter final : public platform::ProcessStarter {
 public:
  // The arguments travel as a list, with no shell between, so one holding spaces, such as "two
  // words", arrives as a single argument. The result tells whether the program started, not how it
  // ended.
  bool startDetached(const std::string& program, const std::vector<std::string>& args) override {
    QStringList list;
    for (const auto& arg : args) list << QString::fromStdString(arg);
    return QProcess::startDetached(QString::fromStdString(program), list);
  }
};

// Setters discard their values and getters give fixed answers, so nothing set can be read back:
// after setTextVisible(true), textVisible() is still false, and after addListItem the list is
// still empty.
class BlankMonitorWindow final : public platform::MonitorWindow {
 public:
  void setCaption(const std::string&) override {}
  void setGeometry(const platform::TwipRect&) override {}
  int innerWidth() override { return 0; }
  int innerHeight() override { return 0; }
  void addLabel(int, const std::string&, const platform::TwipRect&) override {}
  void setLabelColor(int, std::uint32_t) override {}
  std::uint32_t labelColor(int) override { return 0; }
  void setTextBoxGeometry(const platform::TwipRect&) override {}
  platform::TwipRect textBoxGeometry() override { return {}; }
  void setText(const std::string&) override {}
  std::string text() override { return {}; }
  void setTextVisible(bool) override {}
  bool textVisible() override { return false; }
  void setPictureGeometry(const platform::TwipRect&) override {}
  bool showClipboardBitmap() override { return false; }
  void setPictureVisible(bool) override {}
  bool pictureVisible() override { return false; }
  void setListGeometry(const platform::TwipRect&) override {}
  platform::TwipRect listGeometry() override { return {}; }
  void clearList() override {}
  void addListItem(const std::string&) override {}
  std::vector<std::string> listItems() override { return {}; }
  void setListVisible(bool) override {}
  bool listVisible() override { return false; }
  // The callback is dropped and never runs, so layout work placed in it does not happen.
  void onResize(std::function<void()>) override {}
};

class BlankMonitorWindows final : public platform::MonitorWindows {
 public:
  // Each call makes a separate window that the caller owns.
  std::unique_ptr<platform::MonitorWindow> create() override {
    return std::make_unique<BlankMonitorWindow>();
  }
};

}  // namespace

std::unique_ptr<platform::Clipboard> makeClipboard() {
  return std::make_unique<EmptyClipboard>();
}

std::unique_ptr<platform::ProcessStarter> makeProcessStarter() {
  return std::make_unique<DetachedStarter>();
}

std::unique_ptr<platform::MonitorWindows> makeMonitorWindows() {
  return std::make_unique<BlankMonitorWindows>();
}

}  // namespace standins
