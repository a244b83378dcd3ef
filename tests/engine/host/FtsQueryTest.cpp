// Full-text queries built from search words, as the geocoder builds them from what the
// user types and from the words a map file stores: whatever the words hold, SQLite's FTS5
// takes the query, and a word's letters are only letters to look for.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "FtsQuery.h"

namespace {

using QxHost::FtsQuery;

class HostFtsQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db_,
                           "CREATE VIRTUAL TABLE search_fts USING fts5(folded, tokenize='ascii', "
                           "prefix='2 3'); INSERT INTO search_fts(rowid, folded) VALUES "
                           "(1, 'x or y near a b'), (2, 'gh'), (3, 'main street')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  // The rows the query finds; -1 when SQLite refuses it.
  int Matches(const std::string& query) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT rowid FROM search_fts WHERE search_fts MATCH ?1",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, query.data(), static_cast<int>(query.size()), SQLITE_TRANSIENT);
    int rows = 0, rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? rows : -1;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(HostFtsQuery, EveryWordGivesAQueryThatSqliteTakes) {
  struct Case {
    std::string word;
    int found;  // rows holding the word's letters as a phrase
  };
  const Case cases[] = {
      {"x OR y", 1},          {"near(a b)", 1},        {"a\"b", 1},
      {"x*", 1},              {"-y", 1},               {"a:b", 1},
      {"^main", 1},           {"main street\"", 1},    {std::string("g\0h", 3), 1},
      {std::string("\0", 1), -2}, {"\xFF\xFE", 0},     {"", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string all = FtsQuery::AllOf({{c.word}}, false);
    const std::string initial = FtsQuery::Initial({c.word}, true);
    const int found = Matches(all);
    EXPECT_GE(found, 0) << all;
    EXPECT_GE(Matches(FtsQuery::AllOf({{c.word, "main"}}, true)), 0);
    EXPECT_GE(Matches(initial), 0) << initial;
    if (c.found >= 0) {
      EXPECT_EQ(found, c.found);
    }
  }
}

}  // namespace
