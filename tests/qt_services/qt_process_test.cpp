/*
 * Checks that the process starter passes arguments unchanged, reports a program it cannot start,
 * and leaves no child uncollected. Arguments are read back from a file that the started shell
 * writes, and children are counted from Linux's /proc. Both are polled with a timeout, because the
 * child runs on its own schedule.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/posix/process_starter.h"

namespace {

// Counts this process's children, running or ended but not collected. A
// count of ended ones alone could read 0 while a child is still running and
// about to end.
int uncollectedChildren() {
  int children = 0;
  // The kernel lists children under the thread that started them, so the lists of all threads are
  // added up.
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile list("/proc/self/task/" + task + "/children");
    if (!list.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& pid : list.readAll().split(' ')) {
      // The list ends with a space: "12 34 " splits into two pids and an empty piece.
      if (!pid.trimmed().isEmpty()) ++children;
    }
  }
  return children;
}

}  // namespace

class QtProcessTest : public QObject {
  Q_OBJECT

 private slots:
  void passesArgumentsByteForByte() {
    QTemporaryDir dir;
    const QString out = dir.filePath("args");
    const std::vector<std::string> args = {
        out.toStdString(), "$(touch x).wav", "a;b.wav",      "-h.wav", "--x.wav",
        "it's \"q\"",      "line\nbreak",    "\xff\xfe bad", "",       "  blanks  "};
    auto starter = platform::posix::makeProcessStarter();
    // The shell takes "sh" as $0 and the output path as $1, shifts the path away and writes the
    // rest, each ended by a NUL. The rename makes the file appear under its final name only once
    // it is complete.
    QVERIFY(starter->startDetached("/bin/sh", [&] {
      std::vector<std::string> all{"-c",
                                   "f=$1; shift; printf '%s\\0' \"$@\" > \"$f.tmp\"; "
                                   "mv \"$f.tmp\" \"$f\"",
                                   "sh"};
      all.insert(all.end(), args.begin(), args.end());
      return all;
    }()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected;
    // Starts at 1 because the script shifted the path away.
    for (std::size_t i = 1; i < args.size(); ++i)
      expected += QByteArray(args[i].data(), qsizetype(args[i].size())) + '\0';
    QCOMPARE(file.readAll(), expected);
    QVERIFY(!QFile::exists(dir.filePath("x")));
    QTRY_COMPARE_WITH_TIMEOUT(uncollectedChildren(), 0, 5000);
  }

  void collectsEveryChild() {
    auto starter = platform::posix::makeProcessStarter();
    for (int i = 0; i < 50; ++i) QVERIFY(starter->startDetached("/bin/true", {}));
    QTRY_COMPARE_WITH_TIMEOUT(uncollectedChildren(), 0, 5000);
  }

  void failsForAProgramThatCannotStart() {
    QTemporaryDir dir;
    QFile plain(dir.filePath("not-executable"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    // Qt creates the file without execute permission, so the second start below must fail.
    plain.close();
    auto starter = platform::posix::makeProcessStarter();
    QVERIFY(!starter->startDetached(dir.filePath("missing").toStdString(), {}));
    QVERIFY(!starter->startDetached(plain.fileName().toStdString(), {}));
    QVERIFY(!starter->startDetached("true", {}));  // no search of PATH
  }
};

QTEST_GUILESS_MAIN(QtProcessTest)
#include "qt_process_test.moc"
