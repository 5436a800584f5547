/*
 * Checks how app::parseCommandLine turns a list of arguments into an action, a folder, a set of
 * options and, on failure, an error text. Arguments are passed without a program name. The tests
 * share a fixture that makes a real folder, because a folder argument has to exist to give kRun.
 * Runs expected to succeed assert the action first and print the error, so a rejected argument
 * shows its reason before the options are compared.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

namespace {

using Action = app::CommandLine::Action;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder,
    // which TearDown deletes with all its contents.
    folder_ = std::filesystem::temp_directory_path() /
              ("command_line_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(CommandLineTest, NoArgumentsRunOnTheProgramFolderWithStandardBehaviour) {
  const app::CommandLine got = app::parseCommandLine({});
  EXPECT_EQ(got.action, Action::kRun);
  EXPECT_EQ(got.folder, "");
  // Recursion is compared with a default-constructed Options, so this holds whichever default is
  // set there; the switches below must be off.
  const tonefield::Options standard;
  EXPECT_EQ(got.options.recursive, standard.recursive);
  EXPECT_FALSE(got.options.allFormats || got.options.strict || got.options.steadyPointer ||
               got.options.arrangeBySound || got.options.matchLoudness || got.options.edgeCue ||
               got.options.speakSteps || got.options.speechInterrupts);
}

TEST_F(CommandLineTest, ReadsEveryOptionInLongAndShortForm) {
  const std::string dir = folder_.string();
  const app::CommandLine got =
      app::parseCommandLine({"--recursive", "-a", "--strict", "--steady-pointer", "--arrange=sound",
                             "--match-loudness", "--edge-cue", "--speak-steps", dir + "/"});
  ASSERT_EQ(got.action, Action::kRun) << got.error;
  // The argument ended in a slash, and the folder comes back without it.
  EXPECT_EQ(got.folder, dir);
  EXPECT_TRUE(got.options.recursive);
  EXPECT_TRUE(got.options.allFormats);
  EXPECT_TRUE(got.options.strict);
  EXPECT_TRUE(got.options.steadyPointer);
  EXPECT_TRUE(got.options.arrangeBySound);
  EXPECT_TRUE(got.options.matchLoudness);
  EXPECT_TRUE(got.options.edgeCue);
  EXPECT_TRUE(got.options.speakSteps);
  EXPECT_FALSE(got.options.speechInterrupts);
  EXPECT_TRUE(app::parseCommandLine({"--speech=interrupt"}).options.speechInterrupts);
  // A value may follow an equals sign or be the next argument; both spellings are covered for
  // --speech and --arrange.
  EXPECT_FALSE(app::parseCommandLine({"--speech", "queue"}).options.speechInterrupts);

  // Short options can be bundled: -ra sets both recursive and allFormats.
  const app::CommandLine compact = app::parseCommandLine({"-ra", "--arrange", "name", dir});
  ASSERT_EQ(compact.action, Action::kRun) << compact.error;
  EXPECT_TRUE(compact.options.recursive && compact.options.allFormats);
  EXPECT_FALSE(compact.options.arrangeBySound);
}

TEST_F(CommandLineTest, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(app::parseCommandLine({"--help"}).action, Action::kShowHelp);
  // The folder does not exist and would give kFail on its own, so this shows that help is chosen
  // over that error.
  EXPECT_EQ(app::parseCommandLine({"-r", "-h", "/no/such/folder"}).action, Action::kShowHelp);
  EXPECT_EQ(app::parseCommandLine({"--version"}).action, Action::kShowVersion);
  for (const char* option : {"--recursive", "--speak-steps", "--strict"}) {
    EXPECT_NE(app::helpText().find(option), std::string::npos) << option;
  }
}

TEST_F(CommandLineTest, RejectsWhatItCannotUse) {
  // An existing regular file, so its case fails for not being a folder, not for being absent.
  const std::string file = (folder_ / "tone.wav").string();
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Case {
    std::vector<std::string> arguments;
    const char* errorStart;
  };
  const std::array cases{
      Case{{"--louder"}, "Unknown option 'louder'"},
      Case{{"--arrange=colour"}, "--arrange takes sound or name"},
      Case{{"--arrange"}, "Missing value after '--arrange'"},
      Case{{"--speech=loud"}, "--speech takes interrupt or queue"},
      Case{{folder_.string(), folder_.string()}, "usage: tonefield [OPTIONS] [FOLDER]"},
      Case{{"/no/such/folder"}, "cannot open folder /no/such/folder: "},
      Case{{file}, "cannot open folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const app::CommandLine got = app::parseCommandLine(c.arguments);
    EXPECT_EQ(got.action, Action::kFail);
    // Searching backwards from index 0 can match only at the start, which makes this a prefix
    // test; the rest of the message is left open.
    EXPECT_EQ(got.error.rfind(c.errorStart, 0), 0u) << got.error;
  }
}

TEST_F(CommandLineTest, ADoubleDashEndsTheOptions) {
  const std::filesystem::path dashed = folder_ / "--strict";
  std::filesystem::create_directories(dashed);
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is put back before the first assertion,
  // which could leave the test early, and before TearDown removes the folder.
  std::filesystem::current_path(folder_);
  const app::CommandLine got = app::parseCommandLine({"--", "--strict"});
  std::filesystem::current_path(before);
  ASSERT_EQ(got.action, Action::kRun) << got.error;
  // The relative name comes back as a full path.
  EXPECT_EQ(got.folder, dashed.string());
  EXPECT_FALSE(got.options.strict);
}

}  // namespace
