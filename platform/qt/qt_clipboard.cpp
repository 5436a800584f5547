#include "platform/qt/qt_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "platform/dropfiles.h"

namespace platform::qt {
namespace {

constexpr char kUriList[] = "text/uri-list";
constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
// MATE's Caja reads only its own name for the same list.
constexpr char kMateCopiedFiles[] = "x-special/mate-copied-files";
constexpr char kFileScheme[] = "file://";

// Makes a name absolute against the working folder, byte for byte.
QByteArray absolutePath(const std::string& name) {
  QByteArray path(name.data(), static_cast<qsizetype>(name.size()));
  if (path.startsWith('/')) return path;
  return QFile::encodeName(QDir::currentPath()) + '/' + path;
}

// Escapes every byte but the unreserved ones and '/', so that any byte of a
// path, also one that is no UTF-8, survives the trip through a URI.
QByteArray fileUri(const std::string& name) {
  return kFileScheme + absolutePath(name).toPercentEncoding("/");
}

// Gives the raw bytes of a file URI's path; nullopt for any other URI.
std::optional<std::string> pathOfFileUri(QByteArray uri) {
  if (!uri.startsWith(kFileScheme)) return std::nullopt;
  uri.remove(0, static_cast<qsizetype>(sizeof kFileScheme - 1));
  const qsizetype slash = uri.indexOf('/');
  if (slash < 0) return std::nullopt;
  const QByteArray host = uri.left(slash);
  if (!host.isEmpty() && host != "localhost") return std::nullopt;
  const QByteArray path = QByteArray::fromPercentEncoding(uri.mid(slash));
  return path.toStdString();
}

// Builds the file managers' forms of the list; GNOME's and MATE's are the
// same bytes, "copy" and then one URI a line. Qt holds a URI list as URLs
// and writes it back CRLF-ended; the escapes above survive that round trip.
QMimeData* fileListMimeData(const std::vector<std::string>& names) {
  QByteArray uriList;
  QByteArray gnome = "copy";
  QStringList lines;
  for (const auto& name : names) {
    const QByteArray uri = fileUri(name);
    uriList += uri + "\r\n";
    gnome += '\n' + uri;
    lines << QFile::decodeName(absolutePath(name));
  }
  auto* data = new QMimeData;
  data->setData(kUriList, uriList);
  data->setData(kGnomeCopiedFiles, gnome);
  data->setData(kMateCopiedFiles, gnome);
  data->setText(lines.join('\n'));
  return data;
}

// Tells whether any offered format starts with one of the prefixes.
bool offersAny(const QStringList& formats, std::initializer_list<const char*> prefixes) {
  for (const QString& f : formats)
    for (const char* p : prefixes)
      if (f.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
  return false;
}

class QtClipboardImpl final : public QtClipboard {
 public:
  QtClipboardImpl() {
    pendingClear_.setSingleShot(true);
    pendingClear_.setInterval(0);
    QObject::connect(&pendingClear_, &QTimer::timeout, [this] { emptyNow(); });
  }

  void clear() override { pendingClear_.start(); }

  void applyPendingClear() override {
    if (pendingClear_.isActive()) emptyNow();
  }

  // X11 has no clipboard lock to be refused: taking the selection fails only
  // when there is no clipboard at all.
  bool putFileDrop(const std::vector<std::uint8_t>& block) override {
    pendingClear_.stop();
    QClipboard* cb = board();
    if (!cb) return false;
    QMimeData* data = fileListMimeData(readDropFiles(block));
    cb->setMimeData(data);
    return cb->mimeData() == data;
  }

  // Maps the monitor's codes to the forms X11 programs offer: Text is plain
  // text; Bitmap and DIB
  // are any image; Files is a URI list; RTF is rich text; Metafile is WMF or
  // EMF (as office suites offer it); Link is a format that carries the
  // Windows name "Link" (the office suites' DDE link). Palette has no X11 form.
  bool hasFormat(int format) override {
    applyPendingClear();
    const QMimeData* data = mime();
    if (!data) return false;
    const QStringList formats = data->formats();
    switch (format) {
      case kFormatText:  // plain text proper, not URIs read as text
        return offersAny(formats, {"text/plain"});
      case kFormatBitmap:
      case kFormatDib:
        return data->hasImage() || offersAny(formats, {"image/png", "image/bmp", "image/jpeg"});
      case kFormatFiles:
        return formats.contains(kUriList);
      case kFormatRtf:
        return offersAny(formats, {"text/rtf", "text/richtext", "application/rtf"});
      case kFormatMetafile:
        return offersAny(formats, {"image/x-wmf", "image/wmf", "image/x-emf", "image/emf",
                                   "application/x-openoffice-wmf", "application/x-openoffice-emf"});
      case kFormatLink:
        for (const QString& f : formats)
          if (f.endsWith(QLatin1String("windows_formatname=\"Link\""))) return true;
        return false;
      default:
        return false;
    }
  }

  std::string text() override {
    applyPendingClear();
    QClipboard* cb = board();
    return cb ? cb->text().toStdString() : std::string();
  }

  std::optional<std::vector<std::string>> files() override {
    applyPendingClear();
    const QMimeData* data = mime();
    if (!data || !data->hasFormat(kUriList)) return std::nullopt;
    std::vector<std::string> names;
    for (QByteArray line : data->data(kUriList).split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      if (line.isEmpty() || line.startsWith('#')) continue;
      if (auto path = pathOfFileUri(line)) names.push_back(std::move(*path));
    }
    return names;
  }

 private:
  // Qt leaves the X selection without an owner, also one that another client
  // holds (a holder left by an earlier run, say).
  void emptyNow() {
    pendingClear_.stop();
    if (QClipboard* cb = board()) cb->clear();
  }

  QTimer pendingClear_;

  static QClipboard* board() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }
  static const QMimeData* mime() {
    QClipboard* cb = board();
    return cb ? cb->mimeData() : nullptr;
  }
};

}  // namespace

std::unique_ptr<QtClipboard> makeQtClipboard() {
  return std::make_unique<QtClipboardImpl>();
}

}  // namespace platform::qt
