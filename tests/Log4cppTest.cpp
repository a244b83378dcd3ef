// The logging stand-in: the layout of a line, the choice of destination, long messages,
// and the stopwatch.
#include <chrono>
#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LogCapture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// The library takes the source name as a writable text, as its callers hand it.
char g_unitSource[] = "..\\source\\Unit";
char g_file[] = "file";

void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1 /* overwrite */);
#endif
}

TEST(Log4cppTest, WritesOneLineWithTimeCategorySourceFunctionAndMessage) {
  LogCapture log;
  log4cpp_Info("init", g_unitSource, 57, "Velmor::CUnit::Run", "took %.1f ms", 2.5);
  log4cpp_Info("draw", g_file, 3, "F", "%s", "second");
  EXPECT_THAT(log.Lines(),
              ElementsAre(MatchesRegex("....-..-.. ..:..:..\\.... "
                                       "INFO \\[init\\] \\.\\.\\\\source\\\\Unit:57 "
                                       "Velmor::CUnit::Run: took 2\\.5 ms"),
                          MatchesRegex(".* INFO \\[draw\\] file:3 F: second")));
}

TEST(Log4cppTest, CutsLongMessagesAndToleratesMissingTexts) {
  LogCapture log;
  const std::string longText(5000, 'x');
  log4cpp_Info("init", g_file, 1, "F", "%s", longText.c_str());
  log4cpp_Info(nullptr, nullptr, 2, nullptr, nullptr);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[0].size(), 1024u);
  EXPECT_THAT(lines[0], MatchesRegex(".*F: x+"));
  EXPECT_THAT(lines[1], MatchesRegex(".* INFO \\[\\] :2 : "));
}

TEST(Log4cppTest, GoesToStandardErrorWithoutAFile) {
  ASSERT_EQ(log4cpp_SetFile(nullptr), 1);
  testing::internal::CaptureStderr();
  log4cpp_Info("init", g_file, 7, "F", "to the console");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), MatchesRegex(".*\\[init\\] file:7 F: to the console\n"));

  // A file that cannot be opened leaves the lines on standard error.
  EXPECT_EQ(log4cpp_SetFile((testing::TempDir() + "qx_no_such_dir/log.txt").c_str()), 0);
  testing::internal::CaptureStderr();
  log4cpp_Info("init", g_file, 8, "F", "still here");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), MatchesRegex(".*F: still here\n"));
  log4cpp_SetFile(nullptr);
}

TEST(Log4cppDeathTest, EnvironmentChoosesTheFileUntilTheApplicationDoes) {
  // Runs in a fresh process, where no destination has been chosen yet.
#if defined(QX_TEST_EMULATOR)
  // An emulated program cannot start itself again; a forked child has chosen no
  // destination either, as death tests run before every other test of the program.
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  const std::string path = testing::TempDir() + "qx_log_environment.txt";
  std::remove(path.c_str());
  EXPECT_EXIT(
      {
        SetVariable("QX_LOG4CPP_FILE", path);
        log4cpp_Info("init", g_file, 9, "F", "from the environment");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
  std::fclose(file);
  std::remove(path.c_str());
  EXPECT_THAT(line, MatchesRegex(".*F: from the environment\n"));
}

TEST(Log4cppTest, TimerMeasuresMillisecondsBetweenStartAndEnd) {
  using Clock = std::chrono::steady_clock;
  Timer timer;
  EXPECT_EQ(timer.GetTime(), 0.0);
  const Clock::time_point beforeStart = Clock::now();
  timer.StartTime();
  const Clock::time_point afterStart = Clock::now();
  EXPECT_EQ(timer.GetTime(), 0.0) << "not ended yet";
  while (Clock::now() - afterStart < std::chrono::milliseconds(3)) {
  }
  timer.EndTime();
  const double outer =
      std::chrono::duration<double, std::milli>(Clock::now() - beforeStart).count();
  const double measured = timer.GetTime();
  EXPECT_GE(measured, 3.0);
  EXPECT_LE(measured, outer);
  EXPECT_EQ(timer.GetTime(), measured) << "reading does not restart the measurement";
}

}  // namespace
