/*
 * Runs the instance lock and the window system against real files, processes and Qt's event loop,
 * with a fake only for the logger. Lock tests claim one path from several objects and from a
 * forked child, while listing tests fill a temporary folder and compare the names returned. The
 * last tests end the program before the loop, inside it and inside a pump, and pin down what may
 * still run after each. Every fixture has its own folder, so no lock or file carries over between
 * tests.
 */
#include "platform/qt/qt_window_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/fake/fake_platform.h"
#include "platform/posix/instance_lock.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Claim = platform::posix::InstanceLock::Claim;

struct TempFolder {
  TempFolder() {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/qt_window_test.XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempFolder() { fs::remove_all(path); }
  // The stream is a temporary, closed at the end of the statement, so the file is complete on
  // return. It holds its own name.
  void touch(const std::string& name) const { std::ofstream(path + "/" + name) << name; }
  std::string path;
};

TEST(InstanceLock, RefusesASecondHolderUntilTheFirstEnds) {
  TempFolder folder;
  const std::string lockPath = folder.path + "/tonefield.lock";
  // Held by pointer so that it can end in mid-test. The refused object then claims again, which
  // shows that a refusal is not final.
  auto first = std::make_unique<platform::posix::InstanceLock>(lockPath);
  platform::posix::InstanceLock second(lockPath);
  EXPECT_EQ(first->claim(), Claim::kHeld);
  EXPECT_EQ(second.claim(), Claim::kTakenByAnother);
  first.reset();
  EXPECT_EQ(second.claim(), Claim::kHeld);
}

TEST(InstanceLock, SaysWhyNoLockCanBeMade) {
  TempFolder folder;
  folder.touch("file");
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  // Both paths fail in open, with different errors: a regular file stands where a folder is
  // needed, or the folder does not exist.
  const Case cases[] = {
      {"folder is a file", folder.path + "/file/tonefield.lock",
       "cannot open " + folder.path + "/file/tonefield.lock: Not a directory"},
      {"folder missing", folder.path + "/missing/tonefield.lock",
       "cannot open " + folder.path + "/missing/tonefield.lock: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::posix::InstanceLock lock(c.path);
    EXPECT_EQ(lock.claim(), Claim::kUnavailable);
    EXPECT_EQ(lock.unavailableReason(), c.reason);
  }
}

TEST(InstanceLock, IgnoresTheStaleLockOfACrashedRun) {
  TempFolder folder;
  const std::string lockPath = folder.path + "/tonefield.lock";
  // The child reports through this pipe once it has claimed the lock. Without it the parent could
  // claim first.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Stays in scope through the pause, so the lock is held until the kill. The child leaves by
    // _exit, because returning would run the destructors copied from the parent and delete the
    // shared folder.
    platform::posix::InstanceLock held(lockPath);
    const char claimed = held.claim() == Claim::kHeld ? 'y' : 'n';
    if (::write(ready[1], &claimed, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char claimed = 0;
  ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
  ASSERT_EQ(claimed, 'y');
  platform::posix::InstanceLock mine(lockPath);
  // Refused while the child lives, and claimed further down once it is dead. The waitpid between
  // matters, since a kill signal need not have taken effect when kill returns.
  EXPECT_EQ(mine.claim(), Claim::kTakenByAnother);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The killed child could not tidy up, so its file remains. The claim after it must succeed all
  // the same: the file's existence alone does not hold the lock.
  EXPECT_TRUE(fs::exists(lockPath));
  EXPECT_EQ(mine.claim(), Claim::kHeld);
}

TEST(InstanceLock, NamesTheLockAfterTheDisplay) {
  const std::string path = platform::posix::defaultInstanceLockPath("tonefield");
  const std::string display = qEnvironmentVariable("DISPLAY", "nodisplay").toStdString();
  EXPECT_NE(path.find("/tonefield-"), std::string::npos) << path;
  EXPECT_NE(path.find(".lock"), std::string::npos) << path;
  // The fallback name is expected only if neither display variable is set; otherwise the path
  // depends on the machine and is checked only in part.
  if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && display == "nodisplay") {
    EXPECT_NE(path.find("nodisplay"), std::string::npos) << path;
  }
}

// The order of the members matters. The logger takes the log, and the window takes the logger and
// the folder's path; destruction runs in reverse, so the window is gone before its folder is
// removed.
struct WindowSystemTest : ::testing::Test {
  TempFolder folder;
  platform::fake::Log log;
  platform::fake::FakeLogger logger{log};
  platform::qt::QtWindowSystem window{logger, folder.path + "/lock"};
};

TEST_F(WindowSystemTest, ClaimsTheInstanceOnce) {
  platform::qt::QtWindowSystem other{logger, folder.path + "/lock"};
  EXPECT_TRUE(window.claimSingleInstance());
  EXPECT_FALSE(other.claimSingleInstance());
}

TEST_F(WindowSystemTest, RunsOnSayingSoOnceWhenNoLockCanBeMade) {
  // A control byte in the folder's name shows escaped, on the one line.
  const std::string lockPath = folder.path + "/no\nfolder/lock";
  platform::qt::QtWindowSystem first{logger, lockPath};
  platform::qt::QtWindowSystem second{logger, lockPath};
  // Failing to make a lock counts as success, so the program may start. The second call adds no
  // line, since the notice is given once per object; the other object below gives its own.
  EXPECT_TRUE(first.claimSingleInstance());
  EXPECT_TRUE(first.claimSingleInstance());
  const std::string said = "no single-copy check: cannot open " + folder.path +
                           "/no\\x0afolder/lock: No such file or directory";
  EXPECT_THAT(logger.lines, ElementsAre(said));
  EXPECT_TRUE(second.claimSingleInstance());
  EXPECT_THAT(logger.lines, ElementsAre(said, said));
}

TEST_F(WindowSystemTest, ListsMatchingRegularFilesSortedWithoutCase) {
  // Left out are the hidden file, the two names ending in .txt, and below them a folder and a
  // dangling link with matching names. In the order expected, "b.wav" precedes "Bell.wav" because
  // '.' sorts before 'e'.
  for (const char* name : {"b.wav", "A.WAV", "c.Wav", "apple.wav", ".hidden.wav", "notes.txt",
                           "a.wav.txt", "Bell.wav"}) {
    folder.touch(name);
  }
  fs::create_directory(folder.path + "/dir.wav");
  fs::create_symlink(folder.path + "/nowhere", folder.path + "/broken.wav");
  EXPECT_THAT(window.listFiles({folder.path, "", {".wav"}}),
              ElementsAre("A.WAV", "apple.wav", "b.wav", "Bell.wav", "c.Wav"));
  // The second field is a prefix, and both it and the ending match without regard to case: "a"
  // finds "A.WAV", and ".WAV" finds "b.wav".
  EXPECT_THAT(window.listFiles({folder.path, "a", {".wav"}}), ElementsAre("A.WAV", "apple.wav"));
  EXPECT_THAT(window.listFiles({folder.path, "B", {".WAV"}}), ElementsAre("b.wav", "Bell.wav"));
  EXPECT_THAT(window.listFiles({folder.path + "/missing", "", {".wav"}}), ElementsAre());
}

TEST_F(WindowSystemTest, ListsNamesEqualButForCaseInByteOrder) {
  // Names equal without case need a second rule to give a fixed order. By bytes, capitals come
  // first: "BELL" before "Bell" as 'E' is below 'e', and "Bell" before "bell".
  for (const char* name : {"bell.wav", "Bell.wav", "BELL.wav", "apple.wav"}) folder.touch(name);
  EXPECT_THAT(window.listFiles({folder.path, "", {".wav"}}),
              ElementsAre("apple.wav", "BELL.wav", "Bell.wav", "bell.wav"));
}

TEST_F(WindowSystemTest, KeepsNamesThatAreNotUtf8ByteForByte) {
  // The bytes 0xff and 0xfe never occur in UTF-8, so a detour through a Unicode string would
  // change the name. Opening the file below shows that the returned name still reaches it.
  const std::string name = "\xff\xfe odd \xe9t\xe9.wav";
  folder.touch(name);
  const auto names = window.listFiles({folder.path, "", {".wav"}});
  ASSERT_THAT(names, ElementsAre(name));
  std::FILE* file = std::fopen((folder.path + "/" + names[0]).c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(WindowSystemTest, GivesTheExecutablesFolder) {
  const std::string here = window.programFolder();
  EXPECT_EQ(here, fs::canonical("/proc/self/exe").parent_path().string());
  EXPECT_NE(here.back(), '/');
}

TEST_F(WindowSystemTest, ShowsAModalMessageWithOneOkButton) {
  QString title, text;
  QList<QAbstractButton*> buttons;
  // Queued before the box exists and run by the box's own event loop, because showMessage returns
  // only after the click. The captured locals therefore outlive the callback.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(box->standardButton(buttons[0]), QMessageBox::Ok);
    buttons[0]->click();
  });
  window.showMessage("Unable to start. Check the card", "Tonefield - Veltane");
  EXPECT_EQ(title, "Tonefield - Veltane");
  EXPECT_EQ(text, "Unable to start. Check the card");
  // Shows that the callback ran to the end of its readings. Only the count is used, as the box and
  // its buttons may be gone by now.
  EXPECT_EQ(buttons.size(), 1);
}

TEST_F(WindowSystemTest, EndingBeforeTheLoopMakesRunReturnAtOnce) {
  // The end must be remembered: a loop started afterwards returns 0 without waiting for anything.
  window.endProgram();
  EXPECT_TRUE(window.ended());
  EXPECT_EQ(window.run(), 0);
}

TEST_F(WindowSystemTest, EndingInsideTheLoopStopsTimersAndHandlers) {
  int ticks = 0, keys = 0;
  // The second tick ends the program, so a count of exactly 2 shows that the timer stopped.
  auto timer = window.createTimer([&] {
    if (++ticks == 2) {
      window.endProgram();
      // Queued after the end: must reach no handler.
      QCoreApplication::postEvent(&window.mainWindow(),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    }
  });
  platform::WindowHandlers handlers;
  handlers.keyDown = [&](int, int) { ++keys; };
  window.mainWindow().setHandlers(handlers);
  timer->setInterval(1);
  timer->setEnabled(true);
  EXPECT_EQ(timer->interval(), 1);
  EXPECT_EQ(window.run(), 0);
  // Gives the key queued after the end a chance to be delivered, so that keys staying 0 means
  // something.
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(keys, 0);
}

TEST_F(WindowSystemTest, EndingInsideAPumpEndsTheProcessOnceTheHandlerReturns) {
  // This style starts the test program afresh for the child instead of carrying on from a fork, so
  // the child gets a QApplication of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The closing $ demands that the handler's line be the last output. Had processEvents returned,
  // the extra line would break the match and the exit code would be 3.
  EXPECT_EXIT(
      {
        platform::WindowHandlers handlers;
        handlers.keyDown = [&](int, int) {
          window.endProgram();
          std::fprintf(stderr, "handler returns\n");
        };
        window.mainWindow().setHandlers(handlers);
        QCoreApplication::postEvent(
            &window.mainWindow(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        window.processEvents();
        std::fprintf(stderr, "the pumping operation ran on\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "handler returns\n$");
}

TEST_F(WindowSystemTest, TimerWithoutIntervalNeverTicks) {
  int ticks = 0;
  auto silent = window.createTimer([&] { ++ticks; });
  // An interval of 0 means no ticks here, unlike a plain QTimer, which would then fire on every
  // pass of the loop. The timer still reports itself enabled.
  silent->setEnabled(true);
  auto stopper = window.createTimer([&] { window.endProgram(); });
  // Keeps the loop alive for 20 ms, time enough for a wrongly running timer to tick, and then ends
  // it.
  stopper->setInterval(20);
  stopper->setEnabled(true);
  window.run();
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(silent->enabled());
  EXPECT_EQ(silent->interval(), 0);
}

}  // namespace
