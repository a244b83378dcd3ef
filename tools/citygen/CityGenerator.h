// A synthetic city as OpenStreetMap data: a warped street grid of tiles with arterial
// roads between them, diagonals, named streets of several classes, buildings and address
// points with house numbers, interpolation lines, points of interest, places, parks and
// districts as boundary relations. The same seed gives the same city.
#ifndef QX_CITYGEN_CITY_GENERATOR_H
#define QX_CITYGEN_CITY_GENERATOR_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "StreetNames.h"

namespace QxCitygen {

class CityGenerator {
 public:
  struct Options {
    std::uint32_t streets = 1000;
    std::uint64_t seed = 1;
  };

  explicit CityGenerator(const Options& options);

  // Builds the city in memory.
  void Generate();
  // Writes it to `path` in the format its name gives (.osm, .osm.pbf ...); false with the
  // reason in `error`.
  bool Write(const std::string& path, std::string& error) const;

  std::uint32_t StreetCount() const { return streetCount_; }
  std::size_t NodeCount() const;
  std::size_t WayCount() const { return ways_.size(); }
  std::size_t RelationCount() const { return relations_.size(); }

 private:
  using Tags = std::vector<std::pair<std::string, std::string>>;
  struct Point {
    double x;  // metres east of the origin
    double y;  // metres north of the origin
  };
  struct Node {
    Point at;
    Tags tags;
  };
  struct Way {
    std::vector<std::int64_t> refs;
    Tags tags;
  };
  struct Relation {
    std::int64_t outer;
    Tags tags;
  };
  struct Line {
    std::string name;
    std::string highway;
  };

  // Streets of a tile; each returns false once the city has all its streets.
  void Boundary(int tx, int ty);
  bool LocalStreet(int tx, int ty, int row, bool horizontal);
  bool Diagonal(int tx, int ty);
  void Furnish(int tx, int ty);
  void Districts();

  std::int64_t GridNode(int i, int j);
  Point GridPoint(int i, int j) const;
  std::int64_t AddNode(Point at, Tags tags = {});
  std::int64_t AddRing(Point low, Point high, Tags tags);
  void AddStreetWay(std::vector<std::int64_t> refs, const std::string& name,
                    const std::string& highway, Tags extra = {});
  Point Mid(Point a, Point b) const { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

  Options options_;
  StreetNames names_;
  std::string cityName_;
  int tiles_ = 0;        // tiles per side of the square the city grows in
  int columns_ = 0;      // grid nodes per row
  std::vector<bool> gridUsed_;
  std::vector<Node> extraNodes_;  // ids after the grid's
  std::vector<Way> ways_;
  std::vector<Relation> relations_;
  std::map<std::pair<int, int>, Line> arterials_;   // (0 row / 1 column, line) -> street
  std::set<std::tuple<int, int, int>> segments_;    // boundary segments written
  std::vector<std::pair<int, int>> usedTiles_;
  std::uint32_t streetCount_ = 0;
};

}  // namespace QxCitygen

#endif  // QX_CITYGEN_CITY_GENERATOR_H
