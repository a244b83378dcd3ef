// Generating and writing the synthetic city.
#include "CityGenerator.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/io/header.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/box.hpp>

namespace QxCitygen {
namespace {

// Builds a city in memory on a warped grid, then writes it as OpenStreetMap objects. Generate
// sizes the grid, walks its tiles from the middle outwards until the street budget is spent, and
// ends with the district outlines; its helpers append to shared node, way and relation lists.
// Objects carry no id of their own: a grid node's id comes from its grid index, the others from
// their position in their list, and Write counts them again in the same order. Generate must
// therefore come before Write, and as it empties none of these lists, it runs once per object.
constexpr int kPeriod = 7;           // grid lines per tile: one arterial, six local
constexpr double kSpacing = 80.0;    // metres between grid lines
constexpr double kWarp = 9.0;        // metres the grid bends by, so streets curve
constexpr double kOriginLon = 13.0;
constexpr double kOriginLat = 52.0;
constexpr double kMetresPerDegree = 111320.0;
constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kFlushBytes = 16u << 20;

struct Poi {
  const char* key;
  const char* value;
  const char* label;
};
const Poi kPois[] = {
    {"amenity", "school", "School"},     {"amenity", "restaurant", "Restaurant"},
    {"amenity", "cafe", "Café"},         {"amenity", "pharmacy", "Pharmacy"},
    {"amenity", "bank", "Bank"},         {"amenity", "library", "Library"},
    {"shop", "bakery", "Bakery"},        {"shop", "supermarket", "Market"},
    {"shop", "books", "Books"},          {"tourism", "hotel", "Hotel"},
    {"tourism", "museum", "Museum"},     {"amenity", "fuel", "Fuel"},
};
// Listing house twice gives it two of the five slots. LocalStreet draws the index with Below(5),
// so that 5 has to follow the length of this list.
const char* const kBuildings[] = {"house", "house", "apartments", "yes", "detached"};

// A flat projection: the longitude scale uses the latitude of the origin, not of the point, so a
// grid step has the same size in degrees across the city. A step of 80 m is about 0.00072 degrees
// of latitude and 0.00117 of longitude.
osmium::Location ToLocation(double x, double y) {
  double lat = kOriginLat + y / kMetresPerDegree;
  double lon = kOriginLon + x / (kMetresPerDegree * std::cos(kOriginLat * kPi / 180.0));
  return osmium::Location(lon, lat);
}

}  // namespace

CityGenerator::CityGenerator(const Options& options)
    : options_(options), names_(options.seed) {}

// Shifts x by a sine of the row and y by a sine of the column, so both kinds of line curve by up
// to 9 m; GridPoint(7, 0) is about (560, 9.0). The result depends on i and j alone, which lets
// Write compute positions again instead of storing them.
CityGenerator::Point CityGenerator::GridPoint(int i, int j) const {
  return Point{i * kSpacing + kWarp * std::sin(j * 2 * kPi / 23.0),
               j * kSpacing + kWarp * std::sin(i * 2 * kPi / 29.0)};
}

// The id is the row-major index plus one: with 85 columns, node (3, 2) has index 173 and id 174.
// Asking for the id also marks the node as used, and Write skips unmarked ones, so a way must get
// its grid refs here. Streets that cross at a grid point receive the same id and are joined there.
std::int64_t CityGenerator::GridNode(int i, int j) {
  std::size_t index = static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) +
                      static_cast<std::size_t>(i);
  gridUsed_[index] = true;
  return static_cast<std::int64_t>(index) + 1;
}

// Ids continue after the whole grid, used or not: with 7225 grid slots the first extra node is
// 7226. gridUsed_ must have its final size before the first call, or the ids returned would differ
// from those Write counts.
std::int64_t CityGenerator::AddNode(Point at, Tags tags) {
  extraNodes_.push_back(Node{at, std::move(tags)});
  return static_cast<std::int64_t>(gridUsed_.size() + extraNodes_.size());
}

// The corners run counter-clockwise from low, and the first node is repeated to close the way. The
// result is the one-based position in ways_, which Districts stores as the member of its relation.
std::int64_t CityGenerator::AddRing(Point low, Point high, Tags tags) {
  std::int64_t a = AddNode(low);
  std::int64_t b = AddNode(Point{high.x, low.y});
  std::int64_t c = AddNode(high);
  std::int64_t d = AddNode(Point{low.x, high.y});
  ways_.push_back(Way{{a, b, c, d, a}, std::move(tags)});
  return static_cast<std::int64_t>(ways_.size());
}

void CityGenerator::AddStreetWay(std::vector<std::int64_t> refs, const std::string& name,
                                 const std::string& highway, Tags extra) {
  Tags tags{{"highway", highway}, {"name", name}};
  if (highway == "primary" || highway == "secondary") tags.emplace_back("maxspeed", "50");
  for (auto& tag : extra) tags.push_back(std::move(tag));
  ways_.push_back(Way{std::move(refs), std::move(tags)});
}

// Grid slots that no street touched are not written, so they are not counted either.
std::size_t CityGenerator::NodeCount() const {
  return static_cast<std::size_t>(std::count(gridUsed_.begin(), gridUsed_.end(), true)) +
         extraNodes_.size();
}

void CityGenerator::Boundary(int tx, int ty) {
  // The four arterial segments around the tile: rows ty and ty + 1, columns tx and tx + 1.
  for (int side = 0; side < 4; ++side) {
    int orientation = side < 2 ? 0 : 1;
    int line = orientation == 0 ? ty + (side & 1) : tx + (side & 1);
    int along = orientation == 0 ? tx : ty;
    if (segments_.count({orientation, line, along}) != 0) continue;
    auto found = arterials_.find({orientation, line});
    if (found == arterials_.end()) {
      // Only a new arterial costs a street. With the budget spent, unnamed lines are left out,
      // while a line that already has a name can still grow by a segment.
      if (streetCount_ >= options_.streets) continue;
      Line street{names_.Street(true), line % 4 == 0 ? "primary" : "secondary"};
      found = arterials_.emplace(std::make_pair(orientation, line), street).first;
      ++streetCount_;
    }
    segments_.insert({orientation, line, along});
    std::vector<std::int64_t> refs;
    for (int k = 0; k <= kPeriod; ++k) {
      refs.push_back(orientation == 0 ? GridNode(along * kPeriod + k, line * kPeriod)
                                      : GridNode(line * kPeriod, along * kPeriod + k));
    }
    AddStreetWay(std::move(refs), found->second.name, found->second.highway);
  }
}

// Lays one street along an inner grid line of the tile, with row from 1 to 6, and adds its
// addresses. Generate tests the budget only between tiles, so the test here keeps the count from
// passing options_.streets.
bool CityGenerator::LocalStreet(int tx, int ty, int row, bool horizontal) {
  if (streetCount_ >= options_.streets) return false;
  ++streetCount_;
  // Varies the class by place without a random draw. Tile (0, 1), row 1 gives 18, which is
  // divisible by 3, so that street is unclassified.
  int seed = tx * 31 + ty * 17 + row;
  std::string highway = "residential";
  if (row == 3) highway = "tertiary";
  else if (row == 1 && seed % 3 == 0) highway = "unclassified";
  else if (row == 6 && seed % 5 == 0) highway = "living_street";
  std::string name = names_.Street(false);
  Tags extra;
  // In row 2 the seed is odd just when tx + ty is odd, so one-way streets form a chequerboard of
  // tiles: (1, 0) gives 33 and has one, (0, 0) gives 2 and has none.
  if (row == 2 && horizontal && seed % 2 == 1) extra.emplace_back("oneway", "yes");
  // Two ways that meet in the middle: a street is often several ways.
  std::vector<Point> at;
  std::vector<std::int64_t> refs;
  for (int k = 0; k <= kPeriod; ++k) {
    int i = horizontal ? tx * kPeriod + k : tx * kPeriod + row;
    int j = horizontal ? ty * kPeriod + row : ty * kPeriod + k;
    refs.push_back(GridNode(i, j));
    at.push_back(GridPoint(i, j));
  }
  // The eight nodes are split into 0 to 4 and 4 to 7. Node 4 belongs to both ways; without it the
  // halves would not connect.
  AddStreetWay(std::vector<std::int64_t>(refs.begin(), refs.begin() + 5), name, highway, extra);
  AddStreetWay(std::vector<std::int64_t>(refs.begin() + 4, refs.end()), name, highway, extra);

  // Addresses: odd numbers on the left of the street's direction, even on the right.
  bool interpolated = !horizontal && row == 1 && (tx + ty) % 5 == 0;
  // Node ids by side, then start or end. An interpolated street gets address nodes in blocks 0 and
  // 6 only, numbers 1 and 13 on one side and 2 and 14 on the other; the two ways added after the
  // loop stand for the numbers between.
  std::int64_t ends[2][2] = {{0, 0}, {0, 0}};
  for (int block = 0; block < kPeriod; ++block) {
    Point middle = Mid(at[static_cast<std::size_t>(block)], at[static_cast<std::size_t>(block) + 1]);
    for (int side = 0; side < 2; ++side) {
      int number = 2 * block + 1 + side;
      // Left of an eastward street is north, so the offset is added to y; left of a northward
      // street is west, so it is subtracted from x.
      double offset = side == 0 ? 1.0 : -1.0;
      if (horizontal) {
        Point centre{middle.x, middle.y + offset * 22.0};
        AddRing(Point{centre.x - 7, centre.y - 5}, Point{centre.x + 7, centre.y + 5},
                {{"building", kBuildings[names_.Below(5)]},
                 {"addr:housenumber", std::to_string(number)},
                 {"addr:street", name},
                 {"addr:city", cityName_}});
      } else if (!interpolated || block == 0 || block == kPeriod - 1) {
        std::int64_t id = AddNode(Point{middle.x - offset * 15.0, middle.y},
                                  {{"addr:housenumber", std::to_string(number)},
                                   {"addr:street", name}});
        if (interpolated) ends[side][block == 0 ? 0 : 1] = id;
      }
    }
  }
  if (interpolated) {
    ways_.push_back(Way{{ends[0][0], ends[0][1]}, {{"addr:interpolation", "odd"}}});
    ways_.push_back(Way{{ends[1][0], ends[1][1]}, {{"addr:interpolation", "even"}}});
  }
  return true;
}

// Runs through the nodes (k, k), where row k and column k of the tile cross, so it shares a
// junction with the local streets laid there.
bool CityGenerator::Diagonal(int tx, int ty) {
  if (streetCount_ >= options_.streets) return false;
  ++streetCount_;
  std::vector<std::int64_t> refs;
  for (int k = 0; k <= kPeriod; ++k) refs.push_back(GridNode(tx * kPeriod + k, ty * kPeriod + k));
  AddStreetWay(std::move(refs), names_.Street(false), "residential");
  return true;
}

void CityGenerator::Furnish(int tx, int ty) {
  auto blockCentre = [this, tx, ty](int bx, int by) {
    Point a = GridPoint(tx * kPeriod + bx, ty * kPeriod + by);
    Point b = GridPoint(tx * kPeriod + bx + 1, ty * kPeriod + by + 1);
    return Mid(a, b);
  };
  for (int n = 0; n < 3; ++n) {
    const Poi& poi = kPois[names_.Below(static_cast<std::uint32_t>(std::size(kPois)))];
    // Blocks 1 to 5 leave out the outer blocks of the tile.
    Point at = blockCentre(1 + static_cast<int>(names_.Below(5)), 1 + static_cast<int>(names_.Below(5)));
    // Shifts of -6, 0 and 6 m keep points apart when they are drawn into the same block.
    at.x += n * 6.0 - 6.0;
    AddNode(at, {{poi.key, poi.value}, {"name", names_.Place(poi.label)}});
  }
  Point centre = blockCentre(3, 3);
  AddNode(Point{centre.x + 10, centre.y + 10},
          {{"place", "neighbourhood"}, {"name", names_.District() + " Quarter"}});
  if ((tx * 3 + ty) % 7 == 0) {
    // The park fits between the building rows: measured from the street below, those cover 17 to
    // 27 m and 53 to 63 m, and the park 28 to 52 m. A larger height would overlap them.
    Point park = blockCentre(5, 5);
    AddRing(Point{park.x - 15, park.y - 12}, Point{park.x + 15, park.y + 12},
            {{"leisure", "park"}, {"name", names_.Place("Park")}});
  }
}

void CityGenerator::Districts() {
  // Level 10: 2 by 2 tiles; level 9: 4 by 4 tiles; level 8: the whole city, over every
  // level 9 district that holds a street.
  std::set<std::pair<int, int>> small, large;
  // Integer division groups the tiles: tile (5, 6) falls into level 10 cell (2, 3) and level 9
  // cell (1, 1). The sets drop repeats and are walked in sorted order, which fixes the order in
  // which names are drawn.
  for (const auto& tile : usedTiles_) {
    small.insert({tile.first / 2, tile.second / 2});
    large.insert({tile.first / 4, tile.second / 4});
  }
  // The 20 m margin is wider than the 9 m bend, so grid nodes on the edge lines stay inside. Four
  // tiles measure 2240 m, so cell 0 runs from -20 to 2260.
  auto extent = [](int x0, int y0, int tilesWide) {
    double size = tilesWide * kPeriod * kSpacing;
    return std::make_pair(Point{x0 * size - 20, y0 * size - 20},
                          Point{(x0 + 1) * size + 20, (y0 + 1) * size + 20});
  };
  auto addBoundary = [this](Point low, Point high, int level, const std::string& name) {
    std::int64_t way = AddRing(low, high, {});
    relations_.push_back(Relation{way,
                                  {{"type", "boundary"},
                                   {"boundary", "administrative"},
                                   {"admin_level", std::to_string(level)},
                                   {"name", name}}});
  };
  // Starts inverted so that the first district sets both corners. Without a district these values
  // would remain, hence the check before the level 8 boundary.
  Point low{1e18, 1e18}, high{-1e18, -1e18};
  for (const auto& district : large) {
    auto box = extent(district.first, district.second, 4);
    // The city's outline lies a little outside its districts.
    low = Point{std::min(low.x, box.first.x - 20), std::min(low.y, box.first.y - 20)};
    high = Point{std::max(high.x, box.second.x + 20), std::max(high.y, box.second.y + 20)};
    addBoundary(box.first, box.second, 9, names_.District());
    Point centre = Mid(box.first, box.second);
    AddNode(Point{centre.x + 25, centre.y + 25},
            {{"place", "suburb"}, {"name", names_.District()}});
  }
  for (const auto& district : small) {
    auto box = extent(district.first, district.second, 2);
    // Inside their level 9 district, clear of its edges.
    addBoundary(Point{box.first.x + 10, box.first.y + 10},
                Point{box.second.x - 10, box.second.y - 10}, 10, names_.District());
  }
  if (!large.empty()) addBoundary(low, high, 8, cityName_);
}

void CityGenerator::Generate() {
  // Drawn before any street, because LocalStreet writes it into the building addresses.
  cityName_ = names_.District() + " City";
  // Each tile holds about 13 streets; the square leaves room for the rings of tiles
  // around its middle.
  tiles_ = static_cast<int>(std::ceil(std::sqrt(options_.streets / 12.0))) + 2;
  // The extra column is the far edge of the last tile. For 1000 streets tiles_ is 10 + 2 = 12,
  // which gives 85 columns and 7225 grid slots.
  columns_ = tiles_ * kPeriod + 1;
  gridUsed_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(columns_), false);
  std::vector<std::pair<int, int>> order;
  int middle = tiles_ / 2;
  for (int ty = 0; ty < tiles_; ++ty) {
    for (int tx = 0; tx < tiles_; ++tx) order.emplace_back(tx, ty);
  }
  // From the middle outwards, ring by ring, so that any number of streets makes a city.
  std::stable_sort(order.begin(), order.end(), [middle](const auto& a, const auto& b) {
    // The larger of the two axis distances makes the rings square. Tiles of one ring keep their
    // row-major order because the sort is stable.
    int ra = std::max(std::abs(a.first - middle), std::abs(a.second - middle));
    int rb = std::max(std::abs(b.first - middle), std::abs(b.second - middle));
    return ra < rb;
  });
  for (const auto& tile : order) {
    // Tested between tiles only, so a tile once begun still gets its furnishing when the budget
    // runs out inside it.
    if (streetCount_ >= options_.streets) break;
    int tx = tile.first, ty = tile.second;
    usedTiles_.push_back(tile);
    Boundary(tx, ty);
    for (int row = 1; row < kPeriod; ++row) {
      LocalStreet(tx, ty, row, true);
      LocalStreet(tx, ty, row, false);
    }
    if ((tx + 2 * ty) % 4 == 0) Diagonal(tx, ty);
    Furnish(tx, ty);
  }
  Point centre = GridPoint(middle * kPeriod + 3, middle * kPeriod + 3);
  AddNode(Point{centre.x + 5, centre.y - 30}, {{"place", "city"}, {"name", cityName_}});
  Districts();
}

bool CityGenerator::Write(const std::string& path, std::string& error) const {
  // Written under a temporary name in the same folder that keeps the file's suffixes
  // (they give the format), renamed when complete.
  std::size_t slash = path.find_last_of('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // With process id 42, "out/city.osm.pbf" becomes "out/.tmp-42-city.osm.pbf".
  std::string temp = path.substr(0, nameStart) + ".tmp-" +
                     std::to_string(static_cast<long>(getpid())) + "-" + path.substr(nameStart);
  try {
    osmium::io::File file(temp);
    osmium::io::Header header;
    header.set("generator", "citygen");
    osmium::io::Writer writer(file, header, osmium::io::overwrite::allow);
    osmium::memory::Buffer buffer(kFlushBytes + (1u << 20));
    // Runs after a commit, between objects, since only committed data counts. The writer takes the
    // buffer by move, so a new one has to replace it.
    auto flush = [&](bool always) {
      if (always || buffer.committed() > kFlushBytes) {
        writer(std::move(buffer));
        buffer = osmium::memory::Buffer(kFlushBytes + (1u << 20));
      }
    };
    // A builder completes its item in its destructor, so the node is finished when the lambda
    // returns and only then may be committed.
    auto addNode = [&](std::int64_t id, Point at, const Tags& tags) {
      osmium::builder::NodeBuilder builder(buffer);
      builder.set_id(id).set_version(1).set_location(ToLocation(at.x, at.y));
      if (!tags.empty()) {
        osmium::builder::TagListBuilder tagList(builder);
        for (const auto& tag : tags) tagList.add_tag(tag.first, tag.second);
      }
    };
    // Grid nodes, extra nodes, ways and relations follow with rising ids per type, the sorted
    // order OSM tools commonly expect.
    for (std::size_t index = 0; index < gridUsed_.size(); ++index) {
      if (!gridUsed_[index]) continue;
      int i = static_cast<int>(index % static_cast<std::size_t>(columns_));
      int j = static_cast<int>(index / static_cast<std::size_t>(columns_));
      addNode(static_cast<std::int64_t>(index) + 1, GridPoint(i, j), {});
      buffer.commit();
      flush(false);
    }
    std::int64_t id = static_cast<std::int64_t>(gridUsed_.size());
    for (const Node& node : extraNodes_) {
      addNode(++id, node.at, node.tags);
      buffer.commit();
      flush(false);
    }
    // Ids are separate for each object type, so counting starts again and matches the value
    // AddRing returned.
    id = 0;
    for (const Way& way : ways_) {
      {
        osmium::builder::WayBuilder builder(buffer);
        builder.set_id(++id).set_version(1);
        {
          // The inner scope ends the node list before the tag list begins, as the parts of a way
          // lie one after another in the buffer.
          osmium::builder::WayNodeListBuilder nodes(builder);
          for (std::int64_t ref : way.refs) nodes.add_node_ref(ref);
        }
        osmium::builder::TagListBuilder tagList(builder);
        for (const auto& tag : way.tags) tagList.add_tag(tag.first, tag.second);
      }
      buffer.commit();
      flush(false);
    }
    id = 0;
    for (const Relation& relation : relations_) {
      {
        osmium::builder::RelationBuilder builder(buffer);
        builder.set_id(++id).set_version(1);
        {
          osmium::builder::RelationMemberListBuilder members(builder);
          members.add_member(osmium::item_type::way, relation.outer, "outer");
        }
        osmium::builder::TagListBuilder tagList(builder);
        for (const auto& tag : relation.tags) tagList.add_tag(tag.first, tag.second);
      }
      buffer.commit();
      flush(false);
    }
    flush(true);
    // Closing here lets a late write error reach the handler; the writer's destructor would
    // swallow it.
    writer.close();
  } catch (const std::exception& e) {
    std::remove(temp.c_str());
    error = e.what();
    return false;
  }
  // Until this succeeds, an earlier file at path keeps its content.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    error = "cannot rename the finished file into place";
    return false;
  }
  return true;
}

}  // namespace QxCitygen
