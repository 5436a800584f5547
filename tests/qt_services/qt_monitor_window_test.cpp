/*
 * Drives the Qt monitor windows through the interface that makeQtMonitorWindows returns and checks
 * the outcome on the widgets behind it. Each test creates its own window, sets it up through that
 * interface with geometry in twips, and reads the result back from it, from the QWidget that
 * monitorWidget gives, or from children found by object name. The tests therefore depend on those
 * names. No test shows a window, so state is checked without any show or paint event.
 */
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

#include "platform/qt/qt_monitor_window.h"

using platform::TwipRect;

namespace platform {

// Sits in namespace platform so that argument-dependent lookup finds it from inside QCOMPARE's
// templates.
static bool operator==(const TwipRect& a, const TwipRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace platform

class QtMonitorWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<platform::MonitorWindows> windows_ = platform::qt::makeQtMonitorWindows();

  // Turns twips into pixels at 1440 twips an inch, rounding position and size each on their own.
  // At 96 dpi a left of 11715 becomes 781 and a width of 4260 becomes 284.
  static QRect pixels(const QWidget& w, const TwipRect& r) {
    const double x = w.logicalDpiX() / 1440.0, y = w.logicalDpiY() / 1440.0;
    return QRect(qRound(r.left * x), qRound(r.top * y), qRound(r.width * x), qRound(r.height * y));
  }

 private slots:
  void placesTheWindowInTwips() {
    auto window = windows_->create();
    QWidget* widget = platform::qt::monitorWidget(*window);
    QVERIFY(widget);
    window->setCaption("Form2");
    window->setGeometry({11715, 2580, 4260, 3795});
    QCOMPARE(widget->windowTitle(), "Form2");
    QCOMPARE(widget->geometry(), pixels(*widget, {11715, 2580, 4260, 3795}));
    QCOMPARE(widget->logicalDpiX(), 96);  // the offscreen screen: 15 twips a pixel
    // The sizes in this test are multiples of 15 twips, so whole pixels lose nothing and the same
    // twips come back.
    QCOMPARE(window->innerWidth(), 4260);
    QCOMPARE(window->innerHeight(), 3795);
    window->setTextBoxGeometry({960, 120, 2775, 1935});
    window->setListGeometry({960, 2160, 1935, 450});
    QCOMPARE(window->textBoxGeometry(), (TwipRect{960, 120, 2775, 1935}));
    QCOMPARE(window->listGeometry(), (TwipRect{960, 2160, 1935, 450}));
    auto* list = widget->findChild<QListWidget*>("lstFiles");
    QCOMPARE(list->geometry(), pixels(*widget, {960, 2160, 1935, 450}));
  }

  void labelsAreBoldGreyAndTakeColours() {
    auto window = windows_->create();
    QWidget* widget = platform::qt::monitorWidget(*window);
    for (int i = 0; i < 8; ++i)
      window->addLabel(i, "L" + std::to_string(i), {120, 120 + 360 * i, 735, 255});
    for (int i = 0; i < 8; ++i) {
      auto* label = widget->findChild<QLabel*>(QStringLiteral("lblFormat%1").arg(i));
      QVERIFY(label);
      QCOMPARE(label->text(), QStringLiteral("L%1").arg(i));
      QCOMPARE(label->geometry(), pixels(*widget, {120, 120 + 360 * i, 735, 255}));
      QVERIFY(label->font().bold());
      QCOMPARE(label->font().pointSizeF(), 8.25);
      QCOMPARE(label->font().family(), "MS Sans Serif");
      // isHidden tells the label's own state; isVisible would be false anyway under a window that
      // is not shown.
      QVERIFY(label->isHidden());
      QCOMPARE(window->labelColor(i), 0x808080u);
    }
    window->setLabelColor(3, 0);
    QCOMPARE(window->labelColor(3), 0u);
    auto* label = widget->findChild<QLabel*>("lblFormat3");
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Three different bytes fix the order as red, green, blue, which grey and black cannot show.
    window->setLabelColor(3, 0x123456);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
  }

  void controlsStartHiddenAndKeepContentsWhileHidden() {
    auto window = windows_->create();
    QWidget* widget = platform::qt::monitorWidget(*window);
    auto* text = widget->findChild<QPlainTextEdit*>("txtClipboardText");
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!window->textVisible() && !window->pictureVisible() && !window->listVisible());

    window->setText("one\ntwo");
    window->setTextVisible(true);
    // True although the window is not shown, so this must report the control's own state and not
    // QWidget::isVisible.
    QVERIFY(window->textVisible());
    window->setTextVisible(false);
    QVERIFY(!window->textVisible());
    QCOMPARE(window->text(), "one\ntwo");

    window->addListItem("/w/b.wav");
    window->addListItem("/w/a b.wav");
    window->setListVisible(true);
    // Items come back in the order added; sorting would put "a b.wav" first.
    QCOMPARE(window->listItems(), (std::vector<std::string>{"/w/b.wav", "/w/a b.wav"}));
    QVERIFY(window->listVisible());
    window->setListVisible(false);
    QCOMPARE(window->listItems().size(), 2u);
    window->clearList();
    QVERIFY(window->listItems().empty());

    window->setPictureVisible(true);
    QVERIFY(window->pictureVisible());
    QVERIFY(!widget->isVisible());  // the window itself is never shown
  }

  void showsTheClipboardBitmap() {
    auto window = windows_->create();
    QWidget* widget = platform::qt::monitorWidget(*window);
    window->setPictureGeometry({960, 120, 1935, 1335});
    QApplication::clipboard()->setText("no picture");
    QVERIFY(!window->showClipboardBitmap());
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    QVERIFY(window->showClipboardBitmap());
    auto* picture = widget->findChild<QLabel*>("picBitmap");
    // Only the position follows the geometry set, here pixel (64, 8) at 96 dpi; the size becomes
    // the image's 30 by 20, not the 129 by 89 asked for.
    QCOMPARE(picture->pos(), pixels(*widget, {960, 120, 0, 0}).topLeft());
    QCOMPARE(picture->size(), QSize(30, 20));
    QCOMPARE(picture->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
  }

  void reportsEverySizeChangeOnce() {
    auto window = windows_->create();
    int calls = 0;
    window->onResize([&] { ++calls; });
    window->setGeometry({0, 0, 4260, 3795});
    // No event loop runs before the count is read, and Qt holds back resize events for a hidden
    // widget, so the callback must come from within setGeometry.
    QCOMPARE(calls, 1);
    window->setGeometry({1500, 1500, 4260, 3795});
    QCOMPARE(calls, 1);
    window->setGeometry({1500, 1500, 900, 3795});
    QCOMPARE(calls, 2);
    QCOMPARE(window->innerWidth(), 900);
  }
};

QTEST_MAIN(QtMonitorWindowTest)
#include "qt_monitor_window_test.moc"
