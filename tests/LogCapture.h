// Captures the lines of the logging library in a temporary file for the length of a
// test, and gives them back.
#ifndef QX_TESTS_LOG_CAPTURE_H
#define QX_TESTS_LOG_CAPTURE_H

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QX_Log4cpp.h>

class LogCapture {
 public:
  LogCapture() : path_(testing::TempDir() + "qx_log_" + UniqueName() + ".txt") {
    std::remove(path_.c_str());
    EXPECT_EQ(log4cpp_SetFile(path_.c_str()), 1);
  }
  ~LogCapture() {
    log4cpp_SetFile(nullptr);
    std::remove(path_.c_str());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines written since the capture began, without their line ends.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  const std::string& Path() const { return path_; }

 private:
  static std::string UniqueName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return test != nullptr ? std::string(test->test_suite_name()) + "_" + test->name() : "log";
  }

  std::string path_;
};

#endif  // QX_TESTS_LOG_CAPTURE_H
