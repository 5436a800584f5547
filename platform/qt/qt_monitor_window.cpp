/*
 * Builds a parent widget with a text box, a picture label and a list as children, and adds format
 * labels on demand by index. Callers give positions in twips, which are scaled to pixels by the
 * widget's logical DPI on the way in and scaled back on the way out. Text, colours, visibility and
 * list items are held by the Qt controls alone, so the getters read them from there. Size changes
 * reach the registered handler through the parent widget, whether Qt delivers a resize event or
 * setGeometry asks directly.
 */
#include "platform/qt/qt_monitor_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QWidget>

#include <array>
#include <cmath>

namespace platform::qt {
namespace {

constexpr double kTwipsPerInch = 1440;
constexpr int kLabelCount = 8;

// Keeps the size last reported, so a resize is reported once however it came.
class MonitorWidget final : public QWidget {
 public:
  void setResizeHandler(std::function<void()> handler) { onResize_ = std::move(handler); }
  // Stores the size before calling the handler, so a handler that sets the same geometry again
  // stops at the first test instead of recursing. A size that arrives before a handler is set is
  // recorded too, and is not reported to it later.
  void reportIfResized() {
    if (size() == reported_) return;
    reported_ = size();
    if (onResize_) onResize_();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    reportIfResized();
  }

 private:
  std::function<void()> onResize_;
  QSize reported_;
};

class QtMonitorWindow final : public MonitorWindow {
 public:
  QtMonitorWindow() {
    widget_.setAttribute(Qt::WA_DontShowOnScreen);
    widget_.setWindowTitle(QStringLiteral("Form2"));
    text_ = new QPlainTextEdit(&widget_);
    text_->setObjectName(QStringLiteral("txtClipboardText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->hide();
    picture_ = new QLabel(&widget_);
    picture_->setObjectName(QStringLiteral("picBitmap"));
    picture_->hide();
    list_ = new QListWidget(&widget_);
    list_->setObjectName(QStringLiteral("lstFiles"));
    list_->hide();
  }

  QWidget* widget() { return &widget_; }

  void setCaption(const std::string& caption) override {
    widget_.setWindowTitle(QString::fromStdString(caption));
  }
  // Places the inner area: a window that is never shown has no frame.
  void setGeometry(const TwipRect& rect) override {
    widget_.setGeometry(toPixels(rect));
    // Qt holds back the resize event of a widget that has not been shown, so the check is made
    // here; if the event does come, the recorded size prevents a second report.
    widget_.reportIfResized();
  }
  int innerWidth() override { return toTwipsX(widget_.width()); }
  int innerHeight() override { return toTwipsY(widget_.height()); }

  void addLabel(int index, const std::string& caption, const TwipRect& rect) override {
    // A reference into the array, so the label made below lands in its slot and a repeated index
    // reuses it. at() throws for an index outside 0 to 7, negative ones included, since the cast
    // makes them huge.
    QLabel*& label = labels_.at(static_cast<std::size_t>(index));
    if (!label) {
      label = new QLabel(&widget_);
      label->setObjectName(QStringLiteral("lblFormat%1").arg(index));
      QFont font(QStringLiteral("MS Sans Serif"));
      font.setPointSizeF(8.25);
      font.setBold(true);
      label->setFont(font);
      label->hide();
    }
    label->setText(QString::fromStdString(caption));
    label->setGeometry(toPixels(rect));
    setLabelColor(index, 0x808080);
  }
  void setLabelColor(int index, std::uint32_t rgb) override {
    // addLabel must have filled this slot first; it is null until then.
    QLabel* label = labels_.at(static_cast<std::size_t>(index));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb & 0xFFFFFFu));
    label->setPalette(palette);
  }
  std::uint32_t labelColor(int index) override {
    const QLabel* label = labels_.at(static_cast<std::size_t>(index));
    return label->palette().color(QPalette::WindowText).rgb() & 0xFFFFFFu;
  }

  void setTextBoxGeometry(const TwipRect& rect) override { text_->setGeometry(toPixels(rect)); }
  TwipRect textBoxGeometry() override { return toTwips(text_->geometry()); }
  void setText(const std::string& text) override {
    text_->setPlainText(QString::fromStdString(text));
  }
  std::string text() override { return text_->toPlainText().toStdString(); }
  void setTextVisible(bool visible) override { text_->setVisible(visible); }
  // isVisible would be false for as long as the parent is not shown; isHidden tells the control's
  // own state.
  bool textVisible() override { return !text_->isHidden(); }

  void setPictureGeometry(const TwipRect& rect) override { picture_->setGeometry(toPixels(rect)); }
  // Sizes the picture box to its picture, keeping its place.
  bool showClipboardBitmap() override {
    if (!qGuiApp) return false;
    const QImage image = QGuiApplication::clipboard()->image();
    // Without an image, the picture already in the box and the box's size stay as they were.
    if (image.isNull()) return false;
    picture_->setPixmap(QPixmap::fromImage(image));
    picture_->resize(image.size());
    return true;
  }
  void setPictureVisible(bool visible) override { picture_->setVisible(visible); }
  bool pictureVisible() override { return !picture_->isHidden(); }

  void setListGeometry(const TwipRect& rect) override { list_->setGeometry(toPixels(rect)); }
  TwipRect listGeometry() override { return toTwips(list_->geometry()); }
  void clearList() override { list_->clear(); }
  void addListItem(const std::string& item) override {
    // Bytes that are not valid UTF-8 become replacement characters here, so listItems may not give
    // back the same bytes.
    list_->addItem(QString::fromStdString(item));
  }
  std::vector<std::string> listItems() override {
    std::vector<std::string> items;
    for (int i = 0; i < list_->count(); ++i) items.push_back(list_->item(i)->text().toStdString());
    return items;
  }
  void setListVisible(bool visible) override { list_->setVisible(visible); }
  bool listVisible() override { return !list_->isHidden(); }

  void onResize(std::function<void()> onResize) override {
    widget_.setResizeHandler(std::move(onResize));
  }

 private:
  static int scale(double value, double from, double to) {
    // Rounds to the nearest unit. At 96 DPI a pixel is 15 twips: 1000 twips give 66.67, so 67
    // pixels, which read back as 1005 twips.
    return static_cast<int>(std::lround(value * to / from));
  }
  int toPixelsX(int twips) const { return scale(twips, kTwipsPerInch, widget_.logicalDpiX()); }
  int toPixelsY(int twips) const { return scale(twips, kTwipsPerInch, widget_.logicalDpiY()); }
  int toTwipsX(int pixels) const { return scale(pixels, widget_.logicalDpiX(), kTwipsPerInch); }
  int toTwipsY(int pixels) const { return scale(pixels, widget_.logicalDpiY(), kTwipsPerInch); }
  QRect toPixels(const TwipRect& r) const {
    return QRect(toPixelsX(r.left), toPixelsY(r.top), toPixelsX(r.width), toPixelsY(r.height));
  }
  TwipRect toTwips(const QRect& r) const {
    return TwipRect{toTwipsX(r.x()), toTwipsY(r.y()), toTwipsX(r.width()), toTwipsY(r.height())};
  }

  // Owns every control below.
  MonitorWidget widget_;
  std::array<QLabel*, kLabelCount> labels_{};
  QPlainTextEdit* text_ = nullptr;
  QLabel* picture_ = nullptr;
  QListWidget* list_ = nullptr;
};

class QtMonitorWindows final : public MonitorWindows {
 public:
  std::unique_ptr<MonitorWindow> create() override { return std::make_unique<QtMonitorWindow>(); }
};

}  // namespace

std::unique_ptr<MonitorWindows> makeQtMonitorWindows() {
  return std::make_unique<QtMonitorWindows>();
}

QWidget* monitorWidget(MonitorWindow& window) {
  // A window of another implementation gives null. The widget stays owned by its window.
  auto* qt = dynamic_cast<QtMonitorWindow*>(&window);
  return qt ? qt->widget() : nullptr;
}

}  // namespace platform::qt
