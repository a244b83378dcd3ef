// Bounded edit distance for the fuzzy search.
#include "FuzzyWords.h"

#include <algorithm>
#include <cstdlib>

namespace QxHost {

// Row i of the table holds the cost of turning the first i letters of `a` into each beginning of
// `b`; only two earlier rows are needed, the older one for swaps.
int FuzzyWords::Distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b,
                         int limit) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  // Each insertion or deletion changes the length by one, so lengths 4 and 7 are at least 3 apart.
  if (std::abs(n - m) > limit) return limit + 1;
  // Three rows of the optimal string alignment table.
  std::vector<int> before(static_cast<std::size_t>(m) + 1), previous(before.size()),
      current(before.size());
  for (int j = 0; j <= m; ++j) previous[static_cast<std::size_t>(j)] = j;
  for (int i = 1; i <= n; ++i) {
    current[0] = i;
    int rowMin = current[0];
    for (int j = 1; j <= m; ++j) {
      std::size_t uj = static_cast<std::size_t>(j);
      int cost = a[static_cast<std::size_t>(i - 1)] == b[uj - 1] ? 0 : 1;
      int v = std::min({previous[uj] + 1, current[uj - 1] + 1, previous[uj - 1] + cost});
      // "ab" against "ba" costs one swap here, not two substitutions.
      if (i > 1 && j > 1 && a[static_cast<std::size_t>(i - 1)] == b[uj - 2] &&
          a[static_cast<std::size_t>(i - 2)] == b[uj - 1]) {
        v = std::min(v, before[uj - 2] + 1);
      }
      current[uj] = v;
      rowMin = std::min(rowMin, v);
    }
    if (rowMin > limit) return limit + 1;
    // The two swaps rotate the rows; the oldest becomes scratch space.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min(previous[static_cast<std::size_t>(m)], limit + 1);
}

}  // namespace QxHost
