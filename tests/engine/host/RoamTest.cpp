// The host engine's administrative areas through the library: the hierarchy, areas at
// positions and by name, bounds, regions and colours, on a fixture of nested boundaries
// and on the world's countries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MapData/CDORVCenter.h"

namespace {

namespace fs = std::filesystem;

// The value for "no area" is 32 bits of ones. Where unsigned long has 64 bits this is not the same
// as ~0ul, so comparisons must use this constant.
constexpr unsigned long kNoArea = 0xFFFFFFFFul;
constexpr std::size_t kNameRoom = 256;

// An unset variable becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
std::string Cfg() { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/data-dataset.cfg"; }

// roam-nested: Testland (level 2) holds North and South District (4); South holds
// Harbour (6), the square 10.10..10.20 E, 50.08..50.15 N.
class HostRoam : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture. A failed ASSERT here makes gtest skip the test body.
  // A name that is not found only leaves kNoArea in its member, which HierarchyFromRootToLeaf
  // checks.
  void SetUp() override {
    ASSERT_EQ(center_.Create(Cfg().c_str(), "day", Env("QX_TEST_MAPS").c_str(), "roam-nested.qxm"), 1);
    root_ = Roam().RootAda();
    testland_ = Code("Testland");
    north_ = Code("North District");
    south_ = Code("South District");
    harbour_ = Code("Harbour");
  }

  Velmor::CRoam& Roam() { return center_.GetRoam(); }

  // Looks up a whole name and accepts exactly one match. There is room for four codes, so a second
  // area of the same name would raise the count to 2 and give kNoArea instead of an arbitrary one
  // of them.
  unsigned long Code(const char* name) {
    unsigned long codes[4] = {};
    return Roam().GetAdaID(name, codes, 4, 0) == 1 ? codes[0] : kNoArea;
  }

  Velmor::CDORVCenter center_;
  unsigned long root_ = 0, testland_ = 0, north_ = 0, south_ = 0, harbour_ = 0;
};

TEST_F(HostRoam, HierarchyFromRootToLeaf) {
  ASSERT_NE(root_, kNoArea);
  // Fatal, since the parent and child checks below would mean little with kNoArea standing in for
  // a real code.
  for (unsigned long code : {testland_, north_, south_, harbour_}) ASSERT_NE(code, kNoArea);

  // Starts at 99 so that the root's level 0 has to be written by the call.
  unsigned long level = 99;
  tagLonLat label{};
  char name[kNameRoom];
  ASSERT_EQ(Roam().GetAdaAttr(root_, level, label, name), 1);
  EXPECT_EQ(level, 0ul);
  EXPECT_STREQ(name, "roam-nested");
  ASSERT_EQ(Roam().GetAdaAttr(harbour_, level, label, name), 1);
  EXPECT_EQ(level, 6ul);
  EXPECT_STREQ(name, "Harbour");
  // Half the square's width is the tolerance: 10.15 ± 0.05 spans 10.10 to 10.20, so any label
  // longitude within Harbour passes.
  EXPECT_NEAR(label.lon, 10.15, 0.05);

  EXPECT_EQ(Roam().ParentAda(harbour_), south_);
  EXPECT_EQ(Roam().ParentAda(south_), testland_);
  EXPECT_EQ(Roam().ParentAda(testland_), root_);
  EXPECT_EQ(Roam().ParentAda(root_), kNoArea);
  // The root's parent is kNoArea, so this counts the children of no area. That gives -1, while a
  // real area without children, such as Harbour, gives 0.
  EXPECT_EQ(Roam().GetChildAdaCount(Roam().ParentAda(root_)), -1);

  struct Case {
    unsigned long area;
    int children;
  };
  for (const Case& c : {Case{root_, 1}, Case{testland_, 2}, Case{south_, 1}, Case{harbour_, 0}}) {
    EXPECT_EQ(Roam().GetChildAdaCount(c.area), c.children) << c.area;
  }
  unsigned long codes[4] = {};
  unsigned short left = 99;
  EXPECT_EQ(Roam().ChildrenAda(testland_, codes, 4, left), 2);  // codes written
  EXPECT_EQ(left, 0);
  EXPECT_EQ(codes[0], north_);  // in name order
  EXPECT_EQ(codes[1], south_);
  // With room for one of the two children, the return value counts the code written and left
  // counts the rest: 1 + 1 = 2.
  EXPECT_EQ(Roam().ChildrenAda(testland_, codes, 1, left), 1);
  EXPECT_EQ(left, 1);  // one more did not fit
  EXPECT_EQ(Roam().ChildrenAda(0x7F000002ul, codes, 4, left), -1);  // no such area
}

TEST_F(HostRoam, AreasAtPositions) {
  // Longitude comes first. The point between lies in Testland but in neither district, and outside
  // lies beyond the root's area too.
  const tagLonLat inHarbour{10.15, 50.10}, inSouth{10.30, 50.10}, inNorth{10.20, 50.30},
      between{10.20, 50.20}, outside{11.0, 51.0};
  struct ChildCase {
    unsigned long area;
    tagLonLat at;
    unsigned long child;
  };
  // ChildAda goes down a single level per call. For inHarbour the root gives Testland, Testland
  // gives South District, that gives Harbour, and Harbour gives kNoArea.
  const ChildCase children[] = {
      {root_, inHarbour, testland_}, {testland_, inHarbour, south_}, {south_, inHarbour, harbour_},
      {south_, inSouth, kNoArea},    {testland_, between, kNoArea},  {testland_, inNorth, north_},
      {harbour_, inHarbour, kNoArea}, {root_, outside, kNoArea},
  };
  for (const ChildCase& c : children) {
    EXPECT_EQ(Roam().ChildAda(c.area, c.at), c.child) << c.at.lon << "," << c.at.lat;
  }
  struct PairCase {
    tagLonLat a, b;
    unsigned long smallest;
  };
  // The answer is the smallest area holding both points. Harbour holds inHarbour but not inSouth,
  // so that pair gives South District; inSouth and inNorth meet only in Testland.
  const PairCase pairs[] = {
      {inHarbour, tagLonLat{10.12, 50.09}, harbour_}, {inHarbour, inSouth, south_},
      {inSouth, inNorth, testland_}, {inHarbour, outside, kNoArea},
  };
  for (const PairCase& c : pairs) {
    EXPECT_EQ(Roam().RightAda(c.a, c.b), c.smallest);
    EXPECT_EQ(Roam().MatchAda(c.a, c.b), c.smallest);
  }
}

TEST_F(HostRoam, CodesByName) {
  unsigned long codes[4] = {};
  struct Case {
    const char* text;
    int option;
    int found;
  };
  // Option 0 compares the whole name and option 1 its beginning, both ignoring case. So "south"
  // finds nothing as a whole name but one area as a prefix. Empty text finds nothing even as a
  // prefix.
  const Case cases[] = {{"SOUTH district", 0, 1}, {"south", 0, 0}, {"south", 1, 1},
                        {"", 1, 0},                {"zzz", 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Roam().GetAdaID(c.text, codes, 4, c.option), c.found) << c.text;
  }
  // A one-letter prefix: only "north district" begins with it.
  EXPECT_EQ(Roam().GetAdaID("n", codes, 4, 1), 1);
  EXPECT_EQ(Roam().GetAdaID("", codes, 4, 0), 0);
  EXPECT_EQ(Roam().GetAdaID("d", codes, 0, 1), 0);  // no room
}

TEST_F(HostRoam, BoundsAndRegions) {
  tagLonLat sw{}, ne{};
  ASSERT_EQ(Roam().GetAdaBound(harbour_, sw, ne), 1);
  EXPECT_NEAR(sw.lon, 10.10, 1e-9);
  EXPECT_NEAR(sw.lat, 50.08, 1e-9);
  EXPECT_NEAR(ne.lon, 10.20, 1e-9);
  EXPECT_NEAR(ne.lat, 50.15, 1e-9);
  // An unknown code gives 0 here, whereas ChildrenAda gives -1 for the same code.
  EXPECT_EQ(Roam().GetAdaBound(0x7F000002ul, sw, ne), 0);
  // Takes no code and covers the whole data. The corners still hold Harbour's 10.10 and 50.15, so
  // the values checked next must come from this call.
  Roam().Bound(sw, ne);
  EXPECT_NEAR(sw.lon, 10.0, 1e-9);
  EXPECT_NEAR(ne.lat, 50.4, 1e-9);

  // Selects the area whose rings the Next calls then hand out one by one, so it has to come first.
  ASSERT_EQ(Roam().RetrieveAdaRgn(harbour_), 1);  // rings
  tagLonLat* points = nullptr;
  const int n = Roam().NextAdaRgn(points);
  // Four corners plus the first one repeated make 5. Fatal, because points[4] is read below.
  ASSERT_EQ(n, 5);
  EXPECT_EQ(points[0].lon, points[4].lon);  // closed
  EXPECT_EQ(points[0].lat, points[4].lat);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(points[i].lon, 10.10 - 1e-9);
    EXPECT_LE(points[i].lat, 50.15 + 1e-9);
  }
  EXPECT_EQ(Roam().NextAdaRgn(points), 0);

  ASSERT_EQ(Roam().RetrieveAdaRgn(south_), 1);
  unsigned long level = 0;
  tagLonLat label{};
  char name[kNameRoom];
  // Reads the retrieved rings as NextAdaRgn does, but also gives the area's level, label position
  // and name.
  EXPECT_EQ(Roam().NextRgn(level, label, name, points), 5ul);
  EXPECT_EQ(level, 4ul);
  EXPECT_STREQ(name, "South District");
  EXPECT_EQ(Roam().NextRgn(level, label, name, points), 0ul);
  EXPECT_EQ(Roam().RetrieveAdaRgn(0x7F000002ul), 0);
}

TEST_F(HostRoam, ColoursAndStyles) {
  EXPECT_EQ(Roam().SetAdaColor(harbour_, 0x00336699ul), 1);
  EXPECT_EQ(Roam().SetAdaColor(0x7F000002ul, 0x00336699ul), 0);

  // The process id keeps test processes running side by side from writing to or removing each
  // other's directory.
  fs::path dir = fs::temp_directory_path() / ("qx-roam-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // OpenColorFile reads it.
  std::ofstream(dir / "colors.cfg") << "[colors]\n2=#102030\n4=0x00302010\n6=bad\n";
  std::ofstream(dir / "plain.cfg") << "[other]\n2=#102030\n";
  // Both notations, #102030 and 0x00302010, are taken. The entry "bad" is passed over without
  // failing the file, so three entries give 2.
  EXPECT_EQ(Roam().OpenColorFile((dir / "colors.cfg").c_str(), 0), 2);  // colours taken
  EXPECT_EQ(Roam().OpenColorFile((dir / "plain.cfg").c_str(), 0), -1);
  EXPECT_EQ(Roam().OpenColorFile((dir / "missing.cfg").c_str(), 0), -1);
  fs::remove_all(dir);

  // A style the configuration does not name fails the area object's configuration.
  Velmor::CRoam styled;
  // This second area object works on the center's map files. They outlive it, since the fixture's
  // members are destroyed after the locals of the test body.
  EXPECT_EQ(styled.Create(center_.GetMapFile(), Cfg().c_str(), "night"), 1);
  EXPECT_EQ(styled.Create(center_.GetMapFile(), Cfg().c_str(), "dusk"), 0);
  // A style of the map image without area colours, and a configuration that only reads
  // the data, take the engine's colours.
  fs::create_directories(dir);
  // The section [image.dusk] alone is enough for "dusk" to be accepted below, while "dawn", which
  // no section names, is refused.
  std::ofstream(dir / "image-only.cfg") << "[image.dusk]\nbackground = #204060\n";
  std::ofstream(dir / "reading.cfg") << "[dataset]\npath = .\n";
  EXPECT_EQ(styled.Create(center_.GetMapFile(), (dir / "image-only.cfg").c_str(), "dusk"), 1);
  EXPECT_EQ(styled.Create(center_.GetMapFile(), (dir / "image-only.cfg").c_str(), "dawn"), 0);
  EXPECT_EQ(styled.Create(center_.GetMapFile(), (dir / "reading.cfg").c_str(), ""), 1);
  fs::remove_all(dir);
}

// nested-boundaries: Testland holds Nordbezirk (north half) and Südbezirk (south half),
// which share an edge; Südbezirk holds Altstadt. Names are found with or without accents.
TEST(HostRoamNested, SharedEdgesAndAccentedNames) {
  Velmor::CDORVCenter center;
  ASSERT_EQ(center.Create(Cfg().c_str(), "day", Env("QX_TEST_MAPS").c_str(), "nested-boundaries.qxm"), 1);
  Velmor::CRoam& roam = center.GetRoam();
  unsigned long sued = 0, sued2 = 0, alt = 0;
  ASSERT_EQ(roam.GetAdaID("Südbezirk", &sued, 1, 0), 1);
  // Written without the accent and in capitals, the name must lead to the same code.
  ASSERT_EQ(roam.GetAdaID("SUDBEZIRK", &sued2, 1, 0), 1);
  EXPECT_EQ(sued, sued2);
  ASSERT_EQ(roam.GetAdaID("alt", &alt, 1, 1), 1);

  const unsigned long testland = roam.ChildAda(roam.RootAda(), tagLonLat{10.05, 50.01});
  unsigned long codes[4] = {};
  unsigned short left = 0;
  ASSERT_EQ(roam.ChildrenAda(testland, codes, 4, left), 2);
  // Children come in name order: Nordbezirk is codes[0] and Südbezirk codes[1]. The check at 50.05
  // N relies on this for Nordbezirk's code.
  EXPECT_EQ(codes[1], sued);
  EXPECT_EQ(roam.ChildAda(testland, tagLonLat{10.05, 50.01}), sued);
  EXPECT_EQ(roam.ChildAda(testland, tagLonLat{10.05, 50.05}), codes[0]);
  EXPECT_EQ(roam.ChildAda(sued, tagLonLat{10.03, 50.01}), alt);
  // Altstadt holds only the first point, so the district is the answer. In the next pair the
  // second point lies north of the shared edge, which leaves Testland.
  EXPECT_EQ(roam.RightAda(tagLonLat{10.03, 50.01}, tagLonLat{10.08, 50.02}), sued);
  EXPECT_EQ(roam.RightAda(tagLonLat{10.03, 50.01}, tagLonLat{10.05, 50.05}), testland);

  ASSERT_EQ(roam.RetrieveAdaRgn(alt), 1);
  unsigned long level = 0;
  tagLonLat label{};
  char name[kNameRoom];
  tagLonLat* points = nullptr;
  EXPECT_EQ(roam.NextRgn(level, label, name, points), 5ul);
  EXPECT_EQ(level, 10ul);
  EXPECT_STREQ(name, "Altstadt");
}

TEST(HostRoamWorld, CountriesOfTheWorld) {
  Velmor::CDORVCenter center;
  ASSERT_EQ(center.Create(Cfg().c_str(), "day", Env("QX_TEST_MAPS").c_str(), "world.qxm"), 1);
  Velmor::CRoam& roam = center.GetRoam();
  // The trailing underscore is needed because union is a C++ keyword.
  unsigned long germany = 0, union_ = 0;
  ASSERT_EQ(roam.GetAdaID("germany", &germany, 1, 0), 1);
  ASSERT_EQ(roam.GetAdaID("european union", &union_, 1, 0), 1);
  const tagLonLat berlin{13.40, 52.52}, munich{11.58, 48.14}, paris{2.35, 48.86},
      newYork{-74.0, 40.7};
  // The European Union and Germany both hold Berlin: the smaller one is the answer.
  EXPECT_EQ(roam.ChildAda(roam.RootAda(), berlin), germany);
  EXPECT_EQ(roam.RightAda(berlin, munich), germany);
  EXPECT_EQ(roam.RightAda(berlin, paris), union_);
  // New York is outside the Union but inside the world's data, so the root is the answer. In
  // roam-nested a point beyond the root gives kNoArea instead.
  EXPECT_EQ(roam.RightAda(berlin, newYork), roam.RootAda());
}

}  // namespace
