/*
 * Passes file lists through the platform clipboard and checks both ends: the formats Qt then
 * offers to other programs, and what the clipboard object reads back. Names are treated as bytes,
 * which have to survive percent-encoding and decoding even when they are not valid UTF-8. The
 * system clipboard is shared by the tests, so each puts its own content there first. Clearing
 * takes effect in two steps, at once for the object and later for Qt, and the last tests depend on
 * that order.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

#include "platform/dropfiles.h"
#include "platform/qt/qt_clipboard.h"

using platform::ClipFormat;

namespace {

// Copies the bytes as they are, so names that are not valid UTF-8 stay intact.
std::string str(const QByteArray& b) {
  return b.toStdString();
}

// Fetched anew on each call, since a put or clear replaces the data behind the reference. There
// must be data on the clipboard when it is called.
const QMimeData& offered() {
  return *QGuiApplication::clipboard()->mimeData();
}

constexpr ClipFormat kAllFormats[] = {
    platform::kFormatLink,     platform::kFormatText,  platform::kFormatBitmap,
    platform::kFormatMetafile, platform::kFormatDib,   platform::kFormatPalette,
    platform::kFormatRtf,      platform::kFormatFiles,
};

}  // namespace

// Qt Test runs each private slot as a test; one ending in _data supplies the rows for the slot of
// the same name.
class QtClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Apart from the slash, only letters, digits and - . _ ~ stay as they are; other bytes become %
  // and two hex digits. The umlaut is two bytes in UTF-8, C3 BC, and so gives %C3%BC.
  void offersEachNameAsFileManagersPasteIt_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("blank") << QByteArray("/w/a b.wav") << QByteArray("file:///w/a%20b.wav");
    QTest::newRow("comma") << QByteArray("/w/c,d.wav") << QByteArray("file:///w/c%2Cd.wav");
    QTest::newRow("hash") << QByteArray("/w/#1.wav") << QByteArray("file:///w/%231.wav");
    QTest::newRow("percent") << QByteArray("/w/100%.wav") << QByteArray("file:///w/100%25.wav");
    QTest::newRow("umlaut") << QByteArray("/w/M\xc3\xbcller.wav")
                            << QByteArray("file:///w/M%C3%BCller.wav");
    QTest::newRow("quotes") << QByteArray("/w/it's \"q\".wav")
                            << QByteArray("file:///w/it%27s%20%22q%22.wav");
    // These bytes form no valid text, yet they must come through one by one.
    QTest::newRow("bad utf-8") << QByteArray("/w/\xff\xfe.wav")
                               << QByteArray("file:///w/%FF%FE.wav");
    QTest::newRow("shell") << QByteArray("/w/$(x);a&b=c.wav")
                           << QByteArray("file:///w/%24%28x%29%3Ba%26b%3Dc.wav");
    QTest::newRow("delimiters") << QByteArray("/w/[x]@?:+!*.wav")
                                << QByteArray("file:///w/%5Bx%5D%40%3F%3A%2B%21%2A.wav");
    QTest::newRow("controls") << QByteArray("/w/\x01\x7f\\.wav")
                              << QByteArray("file:///w/%01%7F%5C.wav");
    // A bare newline would split the entry in two, as the list formats put one file on a line.
    QTest::newRow("newline") << QByteArray("/w/a\nb.wav") << QByteArray("file:///w/a%0Ab.wav");
    QTest::newRow("unreserved") << QByteArray("/w/A-z_0.9~.wav")
                                << QByteArray("file:///w/A-z_0.9~.wav");
  }
  void offersEachNameAsFileManagersPasteIt() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, uri);
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({str(name)})));
    // The URI list ends each line with CR LF, whereas the two copied-files formats start with the
    // word copy and have no newline after the last entry.
    QCOMPARE(offered().data("text/uri-list"), uri + "\r\n");
    QCOMPARE(offered().data("x-special/gnome-copied-files"), "copy\n" + uri);
    QCOMPARE(offered().data("x-special/mate-copied-files"), "copy\n" + uri);
    QCOMPARE(offered().text(), QFile::decodeName(name));
    // Reading back decodes the URI to the very bytes that were put in.
    QCOMPARE(clipboard->files(), std::optional(std::vector{str(name)}));
  }

  void keepsEveryNameInOrder() {
    std::vector<std::string> names;
    // Numbers run down from 599 to 0, so sorting the names anywhere on the way would show.
    for (int i = 0; i < 600; ++i) names.push_back("/w/f" + std::to_string(599 - i) + ".wav");
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles(names)));
    // Splitting at the line feed leaves a CR on each entry and one empty piece after the last,
    // hence 601 pieces for 600 files.
    const QList<QByteArray> uris = offered().data("text/uri-list").split('\n');
    QCOMPARE(uris.size(), 601);
    QCOMPARE(uris.front(), "file:///w/f599.wav\r");
    QCOMPARE(uris[599], "file:///w/f0.wav\r");
    QCOMPARE(uris.back(), "");
    const QList<QByteArray> gnome = offered().data("x-special/gnome-copied-files").split('\n');
    // Also 601, but here the extra piece is the leading copy, and the last one is a file.
    QCOMPARE(gnome.size(), 601);
    QCOMPARE(gnome.front(), "copy");
    QCOMPARE(gnome.back(), "file:///w/f0.wav");
    QCOMPARE(offered().data("x-special/mate-copied-files"),
             offered().data("x-special/gnome-copied-files"));
    QCOMPARE(offered().text().split('\n').size(), 600);
    QCOMPARE(clipboard->files(), std::optional(names));
  }

  // An empty drop still counts as a file list: the format is present and files() gives an empty
  // vector, not nullopt. The copied-files formats shrink to the word copy without a newline.
  void offersAnEmptyFileListForAnEmptyDrop() {
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({})));
    QVERIFY(offered().hasFormat("text/uri-list"));
    QCOMPARE(offered().data("text/uri-list"), "");
    QCOMPARE(offered().data("x-special/gnome-copied-files"), "copy");
    QCOMPARE(offered().data("x-special/mate-copied-files"), "copy");
    QVERIFY(clipboard->hasFormat(platform::kFormatFiles));
    QCOMPARE(clipboard->files(), std::optional(std::vector<std::string>{}));
  }

  void makesRelativeNamesAbsolute() {
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({"x.wav"})));
    // A name without a leading slash is taken from the current directory; encodeName turns that
    // path into the bytes a file name has on disk.
    const std::string expected = QFile::encodeName(QDir::currentPath()).toStdString() + "/x.wav";
    QCOMPARE(clipboard->files(), std::optional(std::vector{expected}));
  }

  void readsFileListsOfOtherPrograms() {
    auto* data = new QMimeData;
    // Mixes both line endings and entries that must be dropped: the comment, the web address and
    // the file on another host. The host localhost counts as this machine, and %FF becomes the
    // single byte FF.
    data->setData("text/uri-list",
                  "# a comment\r\nfile://localhost/a%20b\r\nhttps://example.org/x\n"
                  "file://otherhost/y\nfile:///c%FF\n");
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    auto clipboard = platform::qt::makeQtClipboard();
    QCOMPARE(clipboard->files(), std::optional(std::vector<std::string>{"/a b", "/c\xff"}));
    // Without a file list the answer is nullopt, which sets plain text apart from an empty list.
    QGuiApplication::clipboard()->setText("no files");
    QCOMPARE(clipboard->files(), std::nullopt);
    QCOMPARE(clipboard->text(), "no files");
  }

  void mapsTheMonitorsFormatCodes_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QList<int>>("present");
    QTest::newRow("nothing") << QString() << QList<int>{};
    QTest::newRow("text") << "text/plain" << QList<int>{platform::kFormatText};
    // One image answers to two codes, bitmap and DIB.
    QTest::newRow("image") << "image/png"
                           << QList<int>{platform::kFormatBitmap, platform::kFormatDib};
    QTest::newRow("rtf") << "text/rtf" << QList<int>{platform::kFormatRtf};
    QTest::newRow("richtext") << "text/richtext" << QList<int>{platform::kFormatRtf};
    QTest::newRow("files") << "text/uri-list" << QList<int>{platform::kFormatFiles};
    QTest::newRow("wmf") << "image/x-wmf" << QList<int>{platform::kFormatMetafile};
    // Here the windows_formatname parameter tells a metafile from the link in the next row.
    QTest::newRow("emf") << "application/x-openoffice-emf;windows_formatname=\"Image EMF\""
                         << QList<int>{platform::kFormatMetafile};
    QTest::newRow("link") << "application/x-openoffice-link;windows_formatname=\"Link\""
                          << QList<int>{platform::kFormatLink};
  }
  void mapsTheMonitorsFormatCodes() {
    QFETCH(QString, mime);
    QFETCH(QList<int>, present);
    auto* data = new QMimeData;
    // Qt keeps an image as an object, so this row needs a real QImage. The others carry one dummy
    // byte, because only the name of the format matters, and the row without a name leaves the
    // data empty.
    if (mime == "image/png") {
      data->setImageData(QImage(4, 4, QImage::Format_RGB32));
    } else if (!mime.isEmpty()) {
      data->setData(mime, "x");
    }
    QGuiApplication::clipboard()->setMimeData(data);
    auto clipboard = platform::qt::makeQtClipboard();
    // Goes through the whole table, so a code reported by mistake fails just as a missing one
    // does.
    for (ClipFormat code : kAllFormats)
      QCOMPARE(clipboard->hasFormat(code), present.contains(code));
  }

  void clearEmptiesTheClipboard() {
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({"/w/a.wav"})));
    QVERIFY(clipboard->hasFormat(platform::kFormatFiles));
    QVERIFY(clipboard->hasFormat(platform::kFormatText));
    // No events are processed before the checks: the clipboard object must answer as empty at
    // once, although Qt's own clipboard is emptied only later.
    clipboard->clear();
    for (ClipFormat code : kAllFormats) QVERIFY(!clipboard->hasFormat(code));
    QCOMPARE(clipboard->files(), std::nullopt);
    QCOMPARE(clipboard->text(), "");
  }

  // A clipboard manager takes the selection over the moment it is left
  // empty, so a clear followed by a put must never show an empty clipboard.
  void clearThenPutReplacesWithoutEmptying() {
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({"/w/a.wav"})));
    // Delivers what is left of the first put before the watch begins, so that it cannot be
    // recorded as a change.
    QCoreApplication::processEvents();
    QStringList seen;
    QMetaObject::Connection watch =
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [&seen] {
          const QMimeData* data = QGuiApplication::clipboard()->mimeData();
          seen << (data ? QString::fromLatin1(data->data("text/uri-list")) : "(empty)");
        });
    // The emptying is put off until the turn ends, and the put that follows takes its place.
    // Watchers thus see one change, straight from a.wav to b.wav.
    clipboard->clear();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({"/w/b.wav"})));
    // Gives an emptying that was still pending the chance to run and be seen.
    QCoreApplication::processEvents();
    // The lambda holds seen by reference, so the connection has to end before this function does.
    disconnect(watch);
    QCOMPARE(seen, QStringList{"file:///w/b.wav\r\n"});
  }

  void clearAloneEmptiesWhenTheTurnEnds() {
    auto clipboard = platform::qt::makeQtClipboard();
    QVERIFY(clipboard->putFileDrop(platform::buildDropFiles({"/w/a.wav"})));
    clipboard->clear();
    // Asks Qt's clipboard and not the object, whose own answers change as soon as clear returns.
    const auto empty = [] {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      return !data || !data->hasFormat("text/uri-list");
    };
    QVERIFY(!empty());
    // Runs the event loop until the condition holds or a timeout passes; without events the
    // deferred emptying would not happen.
    QTRY_VERIFY(empty());
  }
};

// Supplies main with the application object the clipboard needs. The moc file is included below
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(QtClipboardTest)
#include "qt_clipboard_test.moc"
