// Sort-tile-recursive packing into SQLite's R*Tree node format: a node is a blob of the
// table's node size; its first two bytes hold the tree's depth (root only), the next
// two its cell count, then the cells: a 64-bit id (the row's id in a leaf, the child's
// node number above) and the four 32-bit bounds, all big-endian.
#include "RTreeLoader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "Statement.h"

namespace QxHost {
namespace {

constexpr std::size_t kCellBytes = 8 + 4 * 4;
constexpr std::size_t kHeaderBytes = 4;
// SQLite's own limit on cells per node, whatever the node size.
constexpr std::size_t kMaxCells = 51;

struct Node {
  FixedBounds box;
  std::vector<RTreeLoader::Entry> cells;  // ids are row ids in leaves, node indexes above
};

void PutInt64(std::uint8_t* out, std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
}

void PutInt32(std::uint8_t* out, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 3; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
}

double CentreX(const FixedBounds& box) { return (static_cast<double>(box.minLon) + box.maxLon) / 2; }
double CentreY(const FixedBounds& box) { return (static_cast<double>(box.minLat) + box.maxLat) / 2; }

FixedBounds Union(const std::vector<RTreeLoader::Entry>& cells) {
  FixedBounds box = cells.front().box;
  for (const auto& cell : cells) {
    box.minLon = std::min(box.minLon, cell.box.minLon);
    box.minLat = std::min(box.minLat, cell.box.minLat);
    box.maxLon = std::max(box.maxLon, cell.box.maxLon);
    box.maxLat = std::max(box.maxLat, cell.box.maxLat);
  }
  return box;
}

// One level of the tree from the entries below it: vertical slices by x, each cut into
// nodes by y.
std::vector<Node> Pack(std::vector<RTreeLoader::Entry>& entries, std::size_t capacity) {
  std::size_t count = entries.size();
  std::size_t nodes = (count + capacity - 1) / capacity;
  auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  std::size_t perSlice = slices * capacity;
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return CentreX(a.box) < CentreX(b.box); });
  std::vector<Node> level;
  level.reserve(nodes);
  for (std::size_t start = 0; start < count; start += perSlice) {
    auto first = entries.begin() + static_cast<std::ptrdiff_t>(start);
    auto last = entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, start + perSlice));
    std::sort(first, last,
              [](const auto& a, const auto& b) { return CentreY(a.box) < CentreY(b.box); });
    for (auto it = first; it < last;) {
      auto take = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(capacity), last - it);
      Node node;
      node.cells.assign(it, it + take);
      node.box = Union(node.cells);
      level.push_back(std::move(node));
      it += take;
    }
  }
  return level;
}

}  // namespace

bool RTreeLoader::Load(Database& db, const std::string& table, std::vector<Entry>& entries,
                       std::string& error) {
  if (entries.empty()) return true;
  // The node size is the length of the root node that SQLite made with the table.
  Statement query;
  std::string nodeTable = "\"" + table + "_node\"";
  std::string sql = "SELECT length(data) FROM " + nodeTable + " WHERE nodeno = 1";
  if (!query.Prepare(db.Handle(), sql.c_str()) || !query.Step()) {
    error = table + ": no root node";
    return false;
  }
  auto nodeSize = static_cast<std::size_t>(query.Int(0));
  query.Finalize();
  std::size_t capacity = std::min(kMaxCells, (nodeSize - kHeaderBytes) / kCellBytes);
  if (nodeSize < kHeaderBytes + 2 * kCellBytes || capacity < 2) {
    error = table + ": unexpected node size";
    return false;
  }

  // Levels from the leaves up; above the leaves a cell's id is the index of its node in
  // the level below.
  std::vector<std::vector<Node>> levels;
  levels.push_back(Pack(entries, capacity));
  while (levels.back().size() > 1) {
    std::vector<Entry> children;
    const std::vector<Node>& below = levels.back();
    children.reserve(below.size());
    for (std::size_t i = 0; i < below.size(); ++i) {
      children.push_back(Entry{static_cast<std::int64_t>(i), below[i].box});
    }
    levels.push_back(Pack(children, capacity));
  }

  // Node numbers from the root down, level by level: the root is node 1.
  std::vector<std::vector<std::int64_t>> numbers(levels.size());
  std::int64_t next = 1;
  for (std::size_t l = levels.size(); l-- > 0;) {
    numbers[l].resize(levels[l].size());
    for (auto& number : numbers[l]) number = next++;
  }

  std::string prefix = "\"" + table;
  if (!db.Exec(("DELETE FROM " + nodeTable + "; DELETE FROM " + prefix + "_rowid\"; DELETE FROM " +
                prefix + "_parent\";").c_str(), error)) {
    return false;
  }
  Statement insertNode, insertRowid, insertParent;
  if (!insertNode.Prepare(db.Handle(), ("INSERT INTO " + nodeTable + " VALUES(?,?)").c_str()) ||
      !insertRowid.Prepare(db.Handle(), ("INSERT INTO " + prefix + "_rowid\" VALUES(?,?)").c_str()) ||
      !insertParent.Prepare(db.Handle(), ("INSERT INTO " + prefix + "_parent\" VALUES(?,?)").c_str())) {
    error = table + ": " + sqlite3_errmsg(db.Handle());
    return false;
  }
  std::vector<std::uint8_t> blob(nodeSize);
  std::vector<std::pair<std::int64_t, std::int64_t>> rowids;  // row id, leaf node
  rowids.reserve(entries.size());
  std::int64_t depth = static_cast<std::int64_t>(levels.size()) - 1;
  for (std::size_t l = levels.size(); l-- > 0;) {
    for (std::size_t n = 0; n < levels[l].size(); ++n) {
      const Node& node = levels[l][n];
      std::fill(blob.begin(), blob.end(), 0);
      if (l + 1 == levels.size()) {
        blob[0] = static_cast<std::uint8_t>(depth >> 8);
        blob[1] = static_cast<std::uint8_t>(depth & 0xFF);
      }
      blob[2] = static_cast<std::uint8_t>(node.cells.size() >> 8);
      blob[3] = static_cast<std::uint8_t>(node.cells.size() & 0xFF);
      std::uint8_t* cell = blob.data() + kHeaderBytes;
      for (const Entry& entry : node.cells) {
        std::int64_t id = l == 0 ? entry.id : numbers[l - 1][static_cast<std::size_t>(entry.id)];
        PutInt64(cell, id);
        PutInt32(cell + 8, entry.box.minLon);
        PutInt32(cell + 12, entry.box.maxLon);
        PutInt32(cell + 16, entry.box.minLat);
        PutInt32(cell + 20, entry.box.maxLat);
        cell += kCellBytes;
        if (l == 0) {
          rowids.emplace_back(entry.id, numbers[0][n]);
        } else {
          insertParent.Reset();
          insertParent.BindInt(1, id);
          insertParent.BindInt(2, numbers[l][n]);
          if (!insertParent.Run()) {
            error = table + ": " + sqlite3_errmsg(db.Handle());
            return false;
          }
        }
      }
      insertNode.Reset();
      insertNode.BindInt(1, numbers[l][n]);
      insertNode.BindBlob(2, blob.data(), blob.size());
      if (!insertNode.Run()) {
        error = table + ": " + sqlite3_errmsg(db.Handle());
        return false;
      }
    }
  }
  // In id order, so that the rowid table is written as an append.
  std::sort(rowids.begin(), rowids.end());
  for (const auto& rowid : rowids) {
    insertRowid.Reset();
    insertRowid.BindInt(1, rowid.first);
    insertRowid.BindInt(2, rowid.second);
    if (!insertRowid.Run()) {
      error = table + ": " + sqlite3_errmsg(db.Handle());
      return false;
    }
  }
  return true;
}

}  // namespace QxHost
