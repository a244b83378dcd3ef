// A statement step on a map file connection that runs over its time budget is stopped
// and fails as a step on a damaged file does; the connection then goes on answering.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Database.h"
#include "Statement.h"
#include "StepBudget.h"

namespace {

namespace fs = std::filesystem;

TEST(StepBudgetTest, StepOverItsBudgetFailsAndTheConnectionGoesOn) {
  const fs::path path = fs::temp_directory_path() / ("qx-budget-" + std::to_string(::getpid()) + ".db");
  {
    QxHost::Database make;
    std::string error;
    ASSERT_TRUE(make.Create(path.string(), error)) << error;
    ASSERT_TRUE(make.Exec("CREATE TABLE t(x)", error)) << error;
  }
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(path.string(), error)) << error;
  QxHost::StepBudget::SetLimit(std::chrono::milliseconds(100));
  QxHost::Statement endless;
  ASSERT_TRUE(endless.Prepare(db.Handle(),
                              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                              "SELECT count(*) FROM c"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(endless.Step());
  EXPECT_TRUE(endless.Failed());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t", -1), 0);
  QxHost::StepBudget::SetLimit(QxHost::StepBudget::kDefault);
  db.Close();
  fs::remove(path);
}

}  // namespace
