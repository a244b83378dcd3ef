// The host engine's geocoder through the library: ranked name searches, lookups of
// crossings and house numbers, their lists, the scopes and the answers to bad input, on
// the compiled West Oakland extract, the nested-boundaries fixture and a small street grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "MapData/CDORVCenter.h"

namespace {

// The value Area() returns for a name that isn't found. As a search scope it is refused with -1,
// so a failed lookup can't pass for an empty result.
constexpr unsigned long kNoArea = 0xFFFFFFFFul;
// The size in bytes of the name buffers, terminator included. A name that doesn't fit is cut
// short, which would break the exact name comparisons below.
constexpr int kRoom = 128;

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
// With QX_SOURCE_DIR unset the path would start at the file system's root, so the variable has to
// be set for Create to find its configuration.
std::string Cfg(const char* name) { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/" + name; }

// Metres between two positions.
double Metres(const tagLonLat& a, const tagLonLat& b) {
  // A flat approximation for short distances: a degree of latitude counts as 111320 m, and a
  // degree of longitude shrinks by the cosine of a's latitude. At 50 N, 0.001 degrees is about 111
  // m northwards but 72 m eastwards. It does not wrap at 180 degrees.
  double dx = (a.lon - b.lon) * 111320.0 * std::cos(a.lat * 3.14159265358979 / 180.0);
  double dy = (a.lat - b.lat) * 111320.0;
  return std::sqrt(dx * dx + dy * dy);
}

// One result with its own copy of the name, since the loop in Search() reuses a single character
// buffer for all of them.
struct Result {
  std::string name;
  tagLonLat position;
  _XEL_FEATURE_ID id;
};

// The maps open in one center: nested-boundaries (file 1), geo-streets (2), west-oakland (3).
class HostGeocoder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of the list gives the files their numbers, and StopDoingAndNewStartsEndSequences
    // closes west-oakland as number 3. A fatal failure here keeps googletest from running the
    // test's body.
    ASSERT_EQ(center_.Create(Cfg("geo-search.cfg").c_str(), "day", Env("QX_TEST_MAPS").c_str(),
                             "nested-boundaries.qxm,geo-streets.qxm,west-oakland.qxm"),
              1);
    altstadt_ = Area("Altstadt");
    testland_ = Area("Testland");
    // Without this check a missing area would turn up later as a puzzling -1 from a search.
    ASSERT_NE(altstadt_, kNoArea);
    ASSERT_NE(testland_, kNoArea);
  }

  // The same geocoder object serves the whole test, so a running sequence and a type filter carry
  // over from one call to the next.
  Velmor::CGeocoder& Geo() { return center_.GetGeocoder(); }

  // Asks for up to four codes and takes the first. A return below 1 means codes[0] was not filled,
  // so kNoArea is given instead.
  unsigned long Area(const char* name) {
    unsigned long codes[4] = {};
    return center_.GetRoam().GetAdaID(name, codes, 4, 0) >= 1 ? codes[0] : kNoArea;
  }

  // Selects a Start call and the Next call that belongs to it. They have to be paired: a Next of
  // another kind does not read the running sequence.
  enum class Kind { kFuzzy, kPrefix, kList };
  // Every result of a search over the whole world, in order.
  std::vector<Result> Search(Kind kind, char lead, const char* text, const char* filter = nullptr) {
    // An empty vector stands for both "nothing found" (0) and "refused" (-1). Tests that need to
    // tell these apart call the Start methods themselves.
    std::vector<Result> out;
    // A list has no search text, so text is ignored for kList and only lead and filter choose the
    // results.
    int started = kind == Kind::kFuzzy    ? Geo().StartFuzzySearch(lead, text, kWorldA, kWorldB, filter, nullptr)
                  : kind == Kind::kPrefix ? Geo().StartPrefixMatch(lead, text, kWorldA, kWorldB, filter, nullptr)
                                          : Geo().StartListObject(lead, filter, kWorldA, kWorldB, nullptr);
    if (started != 1) return out;
    char name[kRoom];
    Result r{};
    for (;;) {
      // Position and identifier are filled in by reference. Any answer other than 1 ends the loop,
      // be it the end of the results or an error.
      int next = kind == Kind::kFuzzy    ? Geo().NextFuzzyName(name, kRoom, r.position, r.id)
                 : kind == Kind::kPrefix ? Geo().NextPrefixName(name, kRoom, r.position, r.id)
                                         : Geo().NextListObject(name, kRoom, r.position, r.id);
      if (next != 1) break;
      r.name = name;
      out.push_back(r);
    }
    return out;
  }

  // tagLonLat holds longitude before latitude. A scope is given as its south-west corner, then its
  // north-east one.
  static constexpr tagLonLat kWorldA{-180.0, -90.0};
  static constexpr tagLonLat kWorldB{180.0, 90.0};
  // googletest builds a new fixture object for each test, so a closed file or a type filter left
  // behind in one test does not reach the next.
  Velmor::CDORVCenter center_;
  unsigned long altstadt_ = kNoArea, testland_ = kNoArea;
};

// Only the first result is compared, so each row checks the ranking as well as the match.
TEST_F(HostGeocoder, FuzzySearchFindsMisspeltAndAccentedNamesFirst) {
  struct Case {
    const char* text;
    const char* first;
  };
  const Case cases[] = {
      {"Campbel Stret", "Campbell Street"},     // one typo in each word
      {"street campbell", "Campbell Street"},   // words in any order
      {"Cmapbell St", "Campbell Street"},       // swapped letters, abbreviation
      {"Cafe Muller", "Café Müller"},           // without the accents of the name
      {"Révolution Café", "Revolution Cafe"},   // with accents the name lacks
      {"HAUPTSTR.", "Hauptstraße"},             // capitals, German abbreviation
      {"Hauptstrasse", "Hauptstraße"},          // ß written out
      {"rue de l eglise", "Rue de l'Église"},
  };
  // Lead 0 covers streets and other features alike: the same table expects Campbell Street, which
  // 's' finds, and Café Müller, which is found under 'o' but not under 's'.
  for (const Case& c : cases) {
    std::vector<Result> found = Search(Kind::kFuzzy, 0, c.text);
    ASSERT_FALSE(found.empty()) << c.text;
    EXPECT_EQ(found[0].name, c.first) << c.text;
  }
  // Words up to three letters must be exact; longer ones allow one typo, then two.
  EXPECT_TRUE(Search(Kind::kFuzzy, 's', "Goss Street").size() >= 1);
  // "Gas" has three letters and gets no tolerance, so it can't stand for "Goss".
  EXPECT_TRUE(Search(Kind::kFuzzy, 's', "Gas Street").empty());
  // "Gose" has four letters and is one substitution away from "Goss".
  EXPECT_TRUE(Search(Kind::kFuzzy, 's', "Gose Street").size() >= 1);
  // Two typos, a doubled p and a missing l, which a word of eight letters may have.
  EXPECT_TRUE(Search(Kind::kFuzzy, 's', "Camppbel Street").size() >= 1);
  // Three typos, a doubled m, a doubled b and a missing l: one more than is allowed.
  EXPECT_TRUE(Search(Kind::kFuzzy, 's', "Cammpbbel Street").empty());
}

TEST_F(HostGeocoder, RanksExactBeforePrefixBeforeFuzzy) {
  // "campbell village" is the exact name of a feature, a prefix of a street's name and
  // one typo away from neither.
  std::vector<Result> found = Search(Kind::kFuzzy, 0, "Campbell Village");
  // Has to be fatal, because found[1] is read below.
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Campbell Village");
  EXPECT_EQ(found[1].name, "Campbell Village Court");

  std::vector<Result> wood = Search(Kind::kFuzzy, 's', "Wood Stret");
  ASSERT_FALSE(wood.empty());
  EXPECT_EQ(wood[0].name, "Wood Street");
}

// The last word is taken as unfinished, so it matches the beginning of a name's word, while case,
// accents and ß are folded as in the fuzzy search.
TEST_F(HostGeocoder, PrefixMatchAsYouType) {
  struct Case {
    const char* text;
    const char* first;
  };
  // "Campbell Vil" is no feature's whole name, so the exact match that puts Campbell Village first
  // in the ranking test does not apply, and the street comes first here.
  const Case cases[] = {
      {"Campbell Vil", "Campbell Village Court"},  // two words, the last one open
      {"campbell st", "Campbell Street"},          // "st" begins "street"
      {"Bahnhofstr", "Bahnhofstraße"},
      {"eglise", "Rue de l'Église"},               // a later word of the name
      {"Sudbez", "Südbezirk"},
      {"Pl", "Planned Parenthood"},               // an open "pl" is no "place" yet
  };
  for (const Case& c : cases) {
    std::vector<Result> found = Search(Kind::kPrefix, 0, c.text);
    ASSERT_FALSE(found.empty()) << c.text;
    EXPECT_EQ(found[0].name, c.first) << c.text;
  }
  // Names that begin with the text come before names with a later word that does.
  std::vector<Result> west = Search(Kind::kPrefix, 0, "west");
  ASSERT_GE(west.size(), 3u);
  // rfind with position 0 can only match at the very start, so this tests for "begins with".
  EXPECT_EQ(west[0].name.rfind("West", 0), 0u);
  EXPECT_EQ(west.back().name, "One Love West Africa Mural");
}

TEST_F(HostGeocoder, ResultsCarryPositionsAndIdentifiersTheReaderAccepts) {
  std::vector<Result> found = Search(Kind::kPrefix, 's', "Birkenallee");
  // The lead 's' and the full name leave a single street. A second result would mean that one
  // street is reported twice.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].position.lat, 50.0, 1e-6);
  EXPECT_GT(found[0].position.lon, 10.0);
  EXPECT_LT(found[0].position.lon, 10.01);
  tagLonLat* points = nullptr;
  // The reader sets the pointer and returns the number of points. A street is a line, so it has at
  // least two.
  EXPECT_GE(center_.GetMapReader().FeaturePoints(found[0].id, points), 2);

  tagLonLat back{};
  // Looks the position up again from the identifier alone, which has to lead to the same place as
  // the search did.
  ASSERT_EQ(Geo().ObjectPosition(found[0].id, back), 1);
  EXPECT_LT(Metres(back, found[0].position), 0.1);

  tagLonLat position{};
  _XEL_FEATURE_ID id{};
  ASSERT_EQ(Geo().ObjectPosition('o', "cafe muller", testland_, nullptr, position, id, nullptr), 1);
  EXPECT_NEAR(position.lon, 10.036, 1e-6);
  EXPECT_NEAR(position.lat, 50.0147, 1e-6);
  // The café exists but is no street. That is an ordinary "not found", 0, and not the -1 kept for
  // bad input.
  EXPECT_EQ(Geo().ObjectPosition('s', "cafe muller", testland_, nullptr, position, id, nullptr), 0);
}

TEST_F(HostGeocoder, ScopesLimitTheResults) {
  char name[kRoom];
  tagLonLat position{};
  _XEL_FEATURE_ID id{};
  // Altstadt holds Hauptstraße and Rue de l'Église but not Bahnhofstraße.
  ASSERT_EQ(Geo().StartPrefixMatch('s', "hauptstr", altstadt_, nullptr, nullptr), 1);
  // A scope that holds no match answers 0 at the start, so there is no sequence to read.
  EXPECT_EQ(Geo().StartPrefixMatch('s', "bahnhof", altstadt_, nullptr, nullptr), 0);
  // The same text succeeds in the wider area, so the 0 above comes from the scope and not from the
  // name.
  ASSERT_EQ(Geo().StartPrefixMatch('s', "bahnhof", testland_, nullptr, nullptr), 1);
  ASSERT_EQ(Geo().NextPrefixName(name, kRoom, position, id), 1);
  EXPECT_STREQ(name, "Bahnhofstraße");

  // A rectangle and a polygon around Birkenallee's house numbers, not its middle.
  tagLonLat corners[] = {{9.9, 49.9}, {10.1, 49.9}, {10.1, 50.1}, {9.9, 50.1}};
  // Polygons are passed as an array of point arrays with a matching array of point counts. The
  // first corner is not repeated at the end.
  tagLonLat* polygons[] = {corners};
  int counts[] = {4};
  EXPECT_EQ(Geo().StartFuzzySearch('s', "birkenalee", polygons, counts, 1, nullptr), 1);
  // The same text in a rectangle a degree away from the street.
  EXPECT_EQ(Geo().StartFuzzySearch('s', "birkenalee", tagLonLat{11, 51}, tagLonLat{12, 52}, nullptr, nullptr), 0);

  // The list of one type in a scope, in name order.
  ASSERT_EQ(Geo().StartListObject('s', nullptr, testland_, nullptr), 1);
  std::vector<std::string> names;
  while (Geo().NextListObject(name, kRoom, position, id) == 1) names.push_back(name);
  // Comparing the whole vector checks order and completeness together: a street that is missing,
  // extra or listed twice fails the test.
  EXPECT_EQ(names, (std::vector<std::string>{"Bahnhofstraße", "Hauptstraße", "Lindenweg",
                                             "Rue de l'Église"}));
}

// Results of equal importance come nearest to the scope's centre first.
TEST_F(HostGeocoder, EqualResultsComeNearestTheCentreFirst) {
  struct Case {
    double west, east;  // the scope's rectangle, 49.99 to 50.01 N; both fountains inside
    double firstLon, secondLon;
  };
  // The first rectangle's centre is at (9.990 + 10.012) / 2 = 10.001, right at one fountain; the
  // second's is at (9.998 + 10.020) / 2 = 10.009, at the other. Only the scope moves, so the order
  // has to turn round with it.
  const Case cases[] = {{9.990, 10.012, 10.001, 10.009}, {9.998, 10.020, 10.009, 10.001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.west);
    ASSERT_EQ(Geo().StartPrefixMatch(0, "Zwillingsbrunnen", tagLonLat{c.west, 49.99},
                                     tagLonLat{c.east, 50.01}, nullptr, nullptr),
              1);
    char name[kRoom];
    tagLonLat position{};
    _XEL_FEATURE_ID id{};
    ASSERT_EQ(Geo().NextPrefixName(name, kRoom, position, id), 1);
    EXPECT_NEAR(position.lon, c.firstLon, 1e-6);
    ASSERT_EQ(Geo().NextPrefixName(name, kRoom, position, id), 1);
    EXPECT_NEAR(position.lon, c.secondLon, 1e-6);
  }
}

TEST_F(HostGeocoder, CrossingsOfTwoStreets) {
  tagLonLat at{};
  ASSERT_EQ(Geo().CrossPosition("Hauptstraße", altstadt_, "Rue de l'Eglise", nullptr, at, nullptr), 1);
  // A tolerance of 1e-7 degrees is about a centimetre on the ground.
  EXPECT_NEAR(at.lon, 10.035, 1e-7);
  EXPECT_NEAR(at.lat, 50.015, 1e-7);
  // The same point from the other street, and on the points of both streets' features.
  tagLonLat back{};
  ASSERT_EQ(Geo().CrossPosition("rue de l eglise", testland_, "HAUPTSTRASSE", nullptr, back, nullptr), 1);
  EXPECT_LT(Metres(at, back), 0.01);
  // Finds each street's identifier by name and looks through its points for the crossing. A match
  // within 1 cm shows that the crossing is a stored point of both streets and not one calculated
  // between points.
  for (const char* street : {"Hauptstraße", "Rue de l'Église"}) {
    tagLonLat middle{};
    _XEL_FEATURE_ID id{};
    ASSERT_EQ(Geo().ObjectPosition('s', street, altstadt_, nullptr, middle, id, nullptr), 1);
    tagLonLat* points = nullptr;
    int count = center_.GetMapReader().FeaturePoints(id, points);
    ASSERT_GT(count, 0) << street;
    bool onIt = false;
    for (int i = 0; i < count; ++i) onIt = onIt || Metres(points[i], at) < 0.01;
    EXPECT_TRUE(onIt) << street;
  }
  // Streets that don't meet give 0, unlike a null street name, which gives -1.
  EXPECT_EQ(Geo().CrossPosition("Hauptstraße", altstadt_, "Lindenweg", nullptr, at, nullptr), 0);

  tagLonLat rectA{9.99, 49.99}, rectB{10.02, 50.01};
  ASSERT_EQ(Geo().CrossPosition("Birkenallee", rectA, rectB, "Eichenstraße", nullptr, at, nullptr), 1);
  EXPECT_NEAR(at.lon, 10.008, 1e-7);
  EXPECT_NEAR(at.lat, 50.0, 1e-7);
}

TEST_F(HostGeocoder, ListCrossNamesEachCrossingStreetOnce) {
  tagLonLat rectA{9.99, 49.99}, rectB{10.02, 50.01};
  // Ahornweg meets Birkenallee twice, Eichenstraße once.
  ASSERT_EQ(Geo().ListCross("Birkenallee", rectA, rectB, nullptr, nullptr), 2);
  char name[kRoom];
  tagLonLat at{};
  std::vector<std::string> names;
  // Every crossing lies on Birkenallee, which runs along 50 N, so the latitude is the same for
  // each street listed.
  while (Geo().NextCross(name, kRoom, at) == 1) {
    names.push_back(name);
    EXPECT_NEAR(at.lat, 50.0, 1e-7);
  }
  // The names come in alphabetical order, and the second meeting with Ahornweg adds no entry.
  EXPECT_EQ(names, (std::vector<std::string>{"Ahornweg", "Eichenstraße"}));
  // A finished list goes on answering 0.
  EXPECT_EQ(Geo().NextCross(name, kRoom, at), 0);

  // Seen from the other street, the two meetings with Birkenallee again count as one.
  ASSERT_EQ(Geo().ListCross("Ahornweg", rectA, rectB, nullptr, nullptr), 1);
  ASSERT_EQ(Geo().NextCross(name, kRoom, at), 1);
  EXPECT_STREQ(name, "Birkenallee");
}

TEST_F(HostGeocoder, HouseNumbersFromAddressPointsAndInterpolation) {
  tagLonLat rectA{9.99, 49.99}, rectB{10.02, 50.01};
  // A house is asked for by label or by number: with a label the number is 0, without one the
  // label is null.
  struct Case {
    const char* street;
    const char* label;
    int number;
    int result;  // 1 the address point, 2 interpolated
    double lon, lat;
  };
  // 5 lies halfway between 3 and 7 and is expected halfway along, at 10.003; 6 likewise between 4
  // and 8a. Odd numbers are on the north side (50.0002) and even ones on the south (49.9998), so
  // only neighbours of the same parity may be used.
  const Case cases[] = {
      {"Birkenallee", nullptr, 3, 1, 10.002, 50.0002},    // present: its own point
      {"Birkenallee", "8a", 0, 1, 10.004, 49.9998},       // by its label
      {"Birkenallee", nullptr, 8, 1, 10.0046, 49.9998},   // 8 is not 8a
      {"Birkenallee", nullptr, 5, 2, 10.003, 50.0002},    // between 3 and 7, north side
      {"Birkenallee", nullptr, 6, 2, 10.003, 49.9998},    // between 4 and 8a, south side
  };
  for (const Case& c : cases) {
    tagLonLat at{};
    EXPECT_EQ(Geo().StreetNumPosition(c.street, rectA, rectB, c.label, c.number, at, nullptr), c.result)
        << c.number;
    // 3 m is tight enough to tell the cases apart: the two sides are about 45 m from each other,
    // and 8 is about 43 m from 8a.
    EXPECT_LT(Metres(at, tagLonLat{c.lon, c.lat}), 3.0) << c.number << " at " << at.lon << "," << at.lat;
  }
  tagLonLat at{};
  // Neither 9 nor 10 has houses on both sides to lie between, and a position is not carried on
  // past the last known house.
  EXPECT_EQ(Geo().StreetNumPosition("Birkenallee", rectA, rectB, nullptr, 9, at, nullptr), 0);
  EXPECT_EQ(Geo().StreetNumPosition("Birkenallee", rectA, rectB, nullptr, 10, at, nullptr), 0);

  // An interpolation way of odd numbers 1 to 9 east of Rue de l'Église, running north.
  ASSERT_EQ(Geo().StreetNumPosition("Rue de l'Église", altstadt_, nullptr, 5, at, nullptr), 2);
  // 5 is halfway through 1 to 9, (5 - 1) / (9 - 1), and so falls in the middle of the way.
  EXPECT_NEAR(at.lon, 10.0352, 1e-6);
  EXPECT_NEAR(at.lat, 50.015, 1e-5);
  // 4 takes the even range 2 to 10 on the west side and lies (4 - 2) / (10 - 2), a quarter, of the
  // way along. That puts it south of number 5.
  ASSERT_EQ(Geo().StreetNumPosition("Rue de l'Église", altstadt_, nullptr, 4, at, nullptr), 2);
  EXPECT_NEAR(at.lon, 10.0348, 1e-6);
  EXPECT_NEAR(at.lat, 50.0120, 1e-5);
}

TEST_F(HostGeocoder, StreetNumberRanges) {
  ASSERT_GE(Geo().ListStreetNumRange("Rue de l'Église", altstadt_, nullptr, nullptr), 2);
  // A set, because neither the order of the ranges nor a repeated one matters here; further ranges
  // are allowed too.
  std::set<std::vector<unsigned long>> ranges;
  unsigned long first = 0, last = 0, parity = 0, segment = 0;
  while (Geo().NextStreetNumRange(first, last, parity, segment) == 1) {
    EXPECT_NE(segment, 0ul);
    ranges.insert({first, last, parity});
  }
  // The third value is the parity: 1 for odd numbers, 2 for even ones.
  EXPECT_EQ(ranges.count({1, 9, 1}), 1u);
  EXPECT_EQ(ranges.count({2, 10, 2}), 1u);
}

TEST_F(HostGeocoder, TypesAndCategoryFilters) {
  // Starts the list of type names for one lead, which NextTypeName then reads one at a time.
  ASSERT_GE(Geo().GetTypeName('o'), 1);
  char name[kRoom];
  std::vector<std::string> names;
  while (Geo().NextTypeName(name, kRoom) == 1) names.push_back(name);
  EXPECT_NE(std::find(names.begin(), names.end(), "amenity.cafe"), names.end());
  // Road types belong to streets, so they must not appear under 'o'.
  EXPECT_EQ(std::find(names.begin(), names.end(), "highway.residential"), names.end());
  EXPECT_EQ(Geo().GetTypeName('x'), -1);

  EXPECT_FALSE(Search(Kind::kFuzzy, 'o', "cafe muller", "amenity.cafe").empty());
  // A key with its dot and no value stands for all of that key's types, and a café is none of
  // them.
  EXPECT_TRUE(Search(Kind::kFuzzy, 'o', "cafe muller", "shop.").empty());
  // Unlike the filter passed to a single search, this one stays in force: the next search passes
  // no filter and still misses the café.
  EXPECT_GE(Geo().SetType("shop.*", nullptr, nullptr, 'o', nullptr), 0);
  EXPECT_TRUE(Search(Kind::kFuzzy, 'o', "cafe muller").empty());
  // With the shop types given as the second argument the café is found again, so searches are no
  // longer held to shops.
  EXPECT_GE(Geo().SetType(nullptr, "shop.", nullptr, 'o', nullptr), 1);
  EXPECT_FALSE(Search(Kind::kFuzzy, 'o', "cafe muller").empty());
  EXPECT_EQ(Geo().SetType(nullptr, nullptr, nullptr, 'x', nullptr), -1);
}

TEST_F(HostGeocoder, StopDoingAndNewStartsEndSequences) {
  char name[kRoom];
  tagLonLat at{};
  _XEL_FEATURE_ID id{};
  ASSERT_EQ(Geo().StartPrefixMatch(0, "w", kWorldA, kWorldB, nullptr, nullptr), 1);
  ASSERT_EQ(Geo().NextPrefixName(name, kRoom, at, id), 1);
  Geo().StopDoing();
  // There may be more names on "w", but a stopped sequence reads like a finished one.
  EXPECT_EQ(Geo().NextPrefixName(name, kRoom, at, id), 0);

  ASSERT_EQ(Geo().StartFuzzySearch(0, "street", kWorldA, kWorldB, nullptr, nullptr), 1);
  ASSERT_EQ(Geo().StartPrefixMatch(0, "hauptstr", kWorldA, kWorldB, nullptr, nullptr), 1);
  // The geocoder runs one sequence at a time, so the prefix search has ended the fuzzy one. Asking
  // for the old one gives 0 and leaves the new one as it was, as the next lines show.
  EXPECT_EQ(Geo().NextFuzzyName(name, kRoom, at, id), 0);
  ASSERT_EQ(Geo().NextPrefixName(name, kRoom, at, id), 1);
  EXPECT_STREQ(name, "Hauptstraße");
  Geo().Clear();
  EXPECT_EQ(Geo().NextPrefixName(name, kRoom, at, id), 0);

  // Closing a file ends the sequence; later searches find what the other files hold.
  ASSERT_EQ(Geo().StartPrefixMatch(0, "w", kWorldA, kWorldB, nullptr, nullptr), 1);
  center_.GetMapFile().CloseFile(3);  // west-oakland
  // The sequence ends as a whole, even if the files still open hold names that match.
  EXPECT_EQ(Geo().NextPrefixName(name, kRoom, at, id), 0);
  // Only the closed file had a name for "wood", while "lindenweg" comes from one that is still
  // open.
  EXPECT_EQ(Geo().StartPrefixMatch(0, "wood", kWorldA, kWorldB, nullptr, nullptr), 0);
  EXPECT_EQ(Geo().StartPrefixMatch(0, "lindenweg", kWorldA, kWorldB, nullptr, nullptr), 1);
}

TEST_F(HostGeocoder, SearchSyntaxInTheTextIsOnlyText) {
  struct Case {
    const char* text;
    int result;
    const char* first;
  };
  // Operators become ordinary words, and every word has to match: "folded:Lindenweg" fails because
  // no name has "folded" as well. "OR" finds Orbit by its first letters. Three quotation marks
  // leave no word at all, which is bad input (-1) and not a search without results (0).
  const Case cases[] = {
      {"\"Lindenweg", 1, "Lindenweg"},  {"Lindenweg*", 1, "Lindenweg"},
      {"-Lindenweg", 1, "Lindenweg"},   {"folded:Lindenweg", 0, nullptr},
      {"Lindenweg AND", 0, nullptr},    {"NEAR(Lindenweg)", 0, nullptr},
      {"AND", 0, nullptr},              {"OR", 1, "Esther's Orbit Room"},
      {"^Lindenweg", 1, "Lindenweg"},   {"\"\"\"", -1, nullptr},
  };
  for (const Case& c : cases) {
    // Both kinds of search have to give the same answer and the same first name.
    for (bool prefix : {false, true}) {
      int started = prefix ? Geo().StartPrefixMatch(0, c.text, kWorldA, kWorldB, nullptr, nullptr)
                           : Geo().StartFuzzySearch(0, c.text, kWorldA, kWorldB, nullptr, nullptr);
      EXPECT_EQ(started, c.result) << c.text << (prefix ? " prefix" : " fuzzy");
      if (c.first == nullptr || started != 1) continue;
      char name[kRoom];
      tagLonLat at{};
      _XEL_FEATURE_ID id{};
      int next = prefix ? Geo().NextPrefixName(name, kRoom, at, id) : Geo().NextFuzzyName(name, kRoom, at, id);
      ASSERT_EQ(next, 1);
      EXPECT_STREQ(name, c.first) << c.text;
    }
  }
}

TEST_F(HostGeocoder, BadInputGetsAClearAnswer) {
  tagLonLat at{};
  _XEL_FEATURE_ID id{};
  // Well-formed text that no name can match, so the expected answer is 0 and not -1.
  const std::string huge(5000, 'a');
  tagLonLat corners[] = {{9.9, 49.9}, {10.1, 49.9}, {10.1, 50.1}};
  tagLonLat* polygons[] = {corners};
  tagLonLat* nullPolygon[] = {nullptr};
  int three[] = {3};
  // Two points enclose no area, so a polygon needs at least three.
  int two[] = {2};
  tagLonLat nan{std::nan(""), 50.0};
  // Keeps the top byte of a real code and replaces the lower 24 bits, so 0x01000005 would become
  // 0x01FFFFF0: a code that looks like a real one but names no area.
  unsigned long unknownArea = (altstadt_ & 0xFF000000ul) | 0x00FFFFF0ul;
  struct Case {
    const char* what;
    int result;
    int expected;
  };
  // The calls run in order while the array is being filled, before any result is compared. They
  // share at and id, whose contents are not checked.
  const Case cases[] = {
      {"null text", Geo().StartFuzzySearch('s', nullptr, testland_, nullptr, nullptr), -1},
      {"empty text", Geo().StartPrefixMatch('s', "", testland_, nullptr, nullptr), -1},
      {"only marks", Geo().StartPrefixMatch('s', "?!", testland_, nullptr, nullptr), -1},
      {"longer than any name", Geo().StartFuzzySearch('s', huge.c_str(), testland_, nullptr, nullptr), 0},
      {"unknown lead", Geo().StartFuzzySearch('x', "haupt", testland_, nullptr, nullptr), -1},
      {"area 0", Geo().StartFuzzySearch('s', "haupt", 0ul, nullptr, nullptr), -1},
      {"no area", Geo().StartFuzzySearch('s', "haupt", kNoArea, nullptr, nullptr), -1},
      {"unknown area", Geo().StartPrefixMatch('s', "haupt", unknownArea, nullptr, nullptr), -1},
      {"zero polygons", Geo().StartPrefixMatch('s', "haupt", polygons, three, 0, nullptr), -1},
      {"null polygons", Geo().StartPrefixMatch('s', "haupt", nullptr, three, 1, nullptr), -1},
      {"null polygon", Geo().StartPrefixMatch('s', "haupt", nullPolygon, three, 1, nullptr), -1},
      {"two points", Geo().StartListObject('s', nullptr, polygons, two, 1), -1},
      {"not a number", Geo().StartPrefixMatch('s', "haupt", nan, kWorldB, nullptr, nullptr), -1},
      {"position of null name", Geo().ObjectPosition('s', nullptr, testland_, nullptr, at, id, nullptr), -1},
      {"position of no feature", Geo().ObjectPosition(_XEL_FEATURE_ID{}, at), -1},
      {"cross with null", Geo().CrossPosition("Hauptstraße", testland_, nullptr, nullptr, at, nullptr), -1},
      {"cross of huge", Geo().CrossPosition(huge.c_str(), testland_, "Lindenweg", nullptr, at, nullptr), 0},
      {"number 0", Geo().StreetNumPosition("Hauptstraße", testland_, nullptr, 0, at, nullptr), -1},
      {"list cross of empty", Geo().ListCross("", testland_, nullptr, nullptr), -1},
      {"ranges in no area", Geo().ListStreetNumRange("Hauptstraße", kNoArea, nullptr, nullptr), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

  // Buffers of 0 and 1 bytes are refused without moving on; a short one gets the name
  // cut before a character that would not fit, and nothing after the room is written.
  ASSERT_EQ(Geo().StartPrefixMatch('s', "bahnhof", testland_, nullptr, nullptr), 1);
  char buffer[32];
  // The filler shows afterwards which bytes were never written.
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(Geo().NextPrefixName(buffer, 0, at, id), -1);
  EXPECT_EQ(Geo().NextPrefixName(buffer, 1, at, id), -1);
  EXPECT_EQ(Geo().NextPrefixName(nullptr, 16, at, id), -1);
  EXPECT_EQ(buffer[0], 'X');
  // "Bahnhofstra" takes 11 bytes and ß two more in UTF-8; with the terminator that makes 14. In 13
  // bytes the whole ß has to go, since half of it would be invalid text. That this is still the
  // first name shows that the refused calls used nothing up.
  ASSERT_EQ(Geo().NextPrefixName(buffer, 13, at, id), 1);  // "Bahnhofstraß" needs 14
  EXPECT_STREQ(buffer, "Bahnhofstra");
  // The terminator is at index 11, so even the last byte of the room stays untouched.
  EXPECT_EQ(buffer[12], 'X');
}

// Stands outside the fixture because that one's SetUp requires Create to succeed.
TEST(HostGeocoderConfig, RefusesABadValue) {
  Velmor::CDORVCenter center;
  EXPECT_EQ(center.Create(Cfg("geo-bad.cfg").c_str(), "day", Env("QX_TEST_MAPS").c_str(),
                          "geo-streets.qxm"),
            0);
}

}  // namespace

// The Bavarian village: 17 house numbers, 13 of them on the three streets in the extract.
TEST(HostGeocoderVillage, EveryHouseNumberOfAStreetHasItsPoint) {
  Velmor::CDORVCenter center;
  ASSERT_EQ(center.Create(Cfg("geo-search.cfg").c_str(), "day", Env("QX_TEST_MAPS").c_str(), "village.qxm"), 1);
  Velmor::CGeocoder& geo = center.GetGeocoder();
  const tagLonLat a{10.0, 48.0}, b{10.2, 48.2};
  struct Case {
    const char* street;
    std::vector<int> numbers;
    int result;
  };
  // The first three rows hold 6 + 5 + 2 = 13 numbers. The last one expects 0 for each number,
  // because a house is found through its street.
  const Case cases[] = {
      {"Haydnstraße", {1, 3, 4, 5, 6, 7}, 1},
      {"Goethestr.", {9, 11, 12, 13, 15}, 1},
      {"Richard-Wagner-Straße", {19, 20}, 1},
      {"Schwendier Weg", {18, 20}, 0},  // the street itself is not in the extract
  };
  int points = 0;
  for (const Case& c : cases) {
    for (int number : c.numbers) {
      tagLonLat at{};
      // The expected 1 also rules out 2, so an interpolated position does not pass for the house's
      // own point.
      ASSERT_EQ(geo.StreetNumPosition(c.street, a, b, nullptr, number, at, nullptr), c.result)
          << c.street << " " << number;
      if (c.result != 1) continue;
      ++points;
      tagLonLat street{};
      _XEL_FEATURE_ID id{};
      ASSERT_EQ(geo.ObjectPosition('s', c.street, a, b, nullptr, street, id, nullptr), 1);
      // A rough check that the point belongs to this street: it is measured from the street's
      // single position, so houses at the far ends need the wide margin.
      EXPECT_LT(Metres(at, street), 300.0) << c.street << " " << number;
    }
  }
  // Fails if the table loses or gains a number on the three streets found.
  EXPECT_EQ(points, 13);
}
