// The two process-wide map data centers used from two threads at once, each thread on its
// own center and with a map image of its own: every answer (walks with attributes,
// nearest features, the area tree, searches of each kind, drawn pixels) must be the one
// that the same calls give on one thread alone. Run under ThreadSanitizer by the tsan
// preset, which reports any state the two threads share without order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "MapData/CDORVCenter.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Image.h"

namespace {

constexpr int kTextRoom = 256;       // feature names, categories, references; area names
constexpr int kAttrFirstRoom = 6;    // attribute texts
constexpr int kAttrNameRoom = 21;
constexpr int kAttrValueRoom = 301;
constexpr int kNameRoom = 128;       // search results, as the application passes it
constexpr int kMaxIds = 32;
constexpr int kMaxChildren = 64;
constexpr int kMaxRegionsRead = 6;   // areas per level whose regions are read
constexpr int kAreaDepth = 3;
constexpr tagLonLat kWorldA{-180.0, -90.0};
constexpr tagLonLat kWorldB{180.0, 90.0};
constexpr tagLonLat kOakland{-122.3005, 37.8080};
constexpr unsigned long kNoArea = 0xFFFFFFFFul;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
std::string Maps() { return Env("QX_TEST_MAPS"); }
std::string Cfg(const char* name) { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/" + name; }
std::string SampleCfg() { return Env("QX_SOURCE_DIR") + "/data/sample/map.cfg"; }

// A text record of answers, exact to the bit, so that two runs compare as strings. The
// number of one map file that is opened again and again (and so gets a new number each
// time) is written as "X", so that its features compare across openings.
class Record {
 public:
  explicit Record(int renumberedFile = 0) : renumbered_(renumberedFile) {}

  Record& Text(const char* text) {
    out_ += text;
    out_ += '|';
    return *this;
  }
  Record& Int(long long value) { return Text(std::to_string(value).c_str()); }
  Record& Real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return Text(text);
  }
  Record& Point(const tagLonLat& p) { return Real(p.lon).Real(p.lat); }
  Record& Id(const _XEL_FEATURE_ID& id) {
    const std::uint32_t file = id.words[0] & 0xFFu;
    if (renumbered_ != 0 && file == static_cast<std::uint32_t>(renumbered_)) {
      Text("X").Int(id.words[0] & ~0xFFu);
    } else {
      Int(id.words[0]);
    }
    return Int(id.words[1]).Int(id.words[2]).Int(id.words[3]);
  }
  Record& Area(unsigned long code) {
    const std::uint32_t value = static_cast<std::uint32_t>(code & 0xFFFFFFFFul);
    if (renumbered_ != 0 && value != 0xFFFFFFFFu && (value >> 24) == static_cast<std::uint32_t>(renumbered_)) {
      return Text("X").Int(value & 0xFFFFFFu);
    }
    return Int(value);
  }
  Record& Bytes(const void* data, std::size_t size) {
    // FNV-1a: a drawing compares by its pixels' hash.
    std::uint64_t hash = 14695981039346656037ull;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return Int(static_cast<long long>(hash));
  }
  Record& Line(const char* label) {
    out_ += '\n';
    return Text(label);
  }
  const std::string& Get() const { return out_; }

 private:
  int renumbered_;
  std::string out_;
};

// Every feature of a walk with every attribute, then the nearest features and the
// attributes and points of each of them.
void ReadFeatures(Velmor::CMapReader& reader, Record& r) {
  reader.Reset();
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  char first[kAttrFirstRoom], key[kAttrNameRoom], value[kAttrValueRoom];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  double size = 0.0;
  int n = 0;
  while ((n = reader.NextFeature(name, category, ref, id, points, size)) > 0) {
    r.Line("feature").Text(name).Text(category).Text(ref).Id(id).Int(n).Point(points[0])
        .Point(points[n - 1]).Real(size);
    while (reader.NextAttr(first, key, value) != 0) r.Text(first).Text(key).Text(value);
  }
  _XEL_FEATURE_ID near[kMaxIds] = {};
  const int found = reader.FeatureNearest(kOakland, 250.0, near, kMaxIds);
  r.Line("nearest").Int(found);
  for (int i = 0; i < found && i < kMaxIds; ++i) {
    r.Id(near[i]).Int(reader.FeaturePoints(near[i], points));
    if (reader.FeatureOneAttr(near[i], "name", value, 0) == 1) r.Text(value);
    if (reader.FeatureOneAttr(near[i], 0, first, key, value) == 1) r.Text(key).Text(value);
  }
}

// The area tree from its root: attributes, bounds and children of every area down to a
// few levels, and the regions of the first areas of each level.
void ReadAreas(Velmor::CRoam& roam, unsigned long area, int depth, Record& r) {
  unsigned long number = 0;
  tagLonLat label{}, low{}, high{};
  char name[kTextRoom] = "";
  r.Line("area").Area(area).Int(roam.GetAdaAttr(area, number, label, name)).Int(number)
      .Point(label).Text(name).Int(roam.GetAdaBound(area, low, high)).Point(low).Point(high)
      .Area(roam.ParentAda(area)).Area(roam.ChildAda(area, label)).Int(roam.GetChildAdaCount(area));
  if (roam.RetrieveAdaRgn(area) == 1) {
    tagLonLat* points = nullptr;
    unsigned long level = 0;
    tagLonLat at{};
    char text[kTextRoom];
    for (unsigned long count; (count = roam.NextRgn(level, at, text, points)) != 0 && count != 0xFFFFFFFFul;) {
      r.Int(static_cast<long long>(count)).Int(level).Point(at).Text(text);
      if (points != nullptr) r.Point(points[0]);
    }
  }
  if (depth == kAreaDepth) return;
  unsigned long children[kMaxChildren] = {};
  unsigned short count = 0;
  const int written = roam.ChildrenAda(area, children, kMaxChildren, count);
  r.Int(written).Int(count);
  for (int i = 0; i < written && i < kMaxChildren && i < kMaxRegionsRead; ++i) {
    ReadAreas(roam, children[i], depth + 1, r);
  }
}

void ReadSearches(Velmor::CGeocoder& geo, Record& r) {
  char name[kNameRoom];
  tagLonLat at{};
  _XEL_FEATURE_ID id{};
  struct Words {
    char lead;
    const char* text;
  };
  const Words words[] = {{0, "Campbel Stret"}, {0, "Hauptstrasse"}, {'s', "Birk"},
                         {0, "Cafe"},          {0, "Ka"},           {'s', "Str"}};
  for (const Words& w : words) {
    r.Line("fuzzy").Text(w.text).Int(geo.StartFuzzySearch(w.lead, w.text, kWorldA, kWorldB, nullptr, nullptr));
    while (geo.NextFuzzyName(name, kNameRoom, at, id) == 1) r.Text(name).Point(at).Id(id);
    r.Line("prefix").Text(w.text).Int(geo.StartPrefixMatch(w.lead, w.text, kWorldA, kWorldB, nullptr, nullptr));
    while (geo.NextPrefixName(name, kNameRoom, at, id) == 1) r.Text(name).Point(at).Id(id);
    r.Line("object").Int(geo.ObjectPosition(w.lead, w.text, kWorldA, kWorldB, nullptr, at, id, nullptr))
        .Point(at).Id(id);
  }
  r.Line("list").Int(geo.StartListObject('s', nullptr, kWorldA, kWorldB, nullptr));
  while (geo.NextListObject(name, kNameRoom, at, id) == 1) r.Text(name).Point(at).Id(id);
  for (const char* street : {"Birkenallee", "Hauptstraße", "Campbell Street"}) {
    r.Line("cross").Text(street).Int(geo.ListCross(street, kWorldA, kWorldB, nullptr, nullptr));
    while (geo.NextCross(name, kNameRoom, at) == 1) r.Text(name).Point(at);
    r.Line("numbers").Int(geo.ListStreetNumRange(street, kWorldA, kWorldB, nullptr, nullptr));
    unsigned long low = 0, high = 0, parity = 0, segment = 0;
    while (geo.NextStreetNumRange(low, high, parity, segment) == 1) {
      r.Int(low).Int(high).Int(parity).Int(segment);
    }
    for (int number : {3, 5, 6}) {
      r.Int(geo.StreetNumPosition(street, kWorldA, kWorldB, nullptr, number, at, nullptr)).Point(at);
    }
  }
  r.Line("crossing").Int(geo.CrossPosition("Birkenallee", kWorldA, kWorldB, "Eichenstraße", nullptr, at, nullptr))
      .Point(at);
}

// Two views of the center's data drawn on the thread's own image, the second turned.
void Draw(XEL_IMAGE image, Velmor::CMapFiles& files, Record& r) {
  tagLonLat low{}, high{};
  files.GetBound(low, high);
  const tagLonLat views[] = {kOakland, {(low.lon + high.lon) / 2.0, (low.lat + high.lat) / 2.0}};
  for (const tagLonLat& view : views) {
    XelImageSetCenter(image, view.lon, view.lat);
    XelImageSetScale(image, 2.0);
    XelImageSetRotation(image, &view == &views[0] ? 0.0 : 30.0);
    XelImageDrawMap(image, 0);
    const BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    r.Line("draw").Int(XelImageGetMap(image, info, bits));
    if (info != nullptr && bits != nullptr) {
      const long height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
      r.Bytes(bits, static_cast<std::size_t>(info->bmiHeader.biWidth) * 4u * static_cast<std::size_t>(height));
    }
  }
}

// The map image that one thread draws with: its own, on its center's reader and areas.
class ThreadImage {
 public:
  explicit ThreadImage(Velmor::CDORVCenter& center)
      : image_(XelImageCreate(center.GetMapReader(), 32, 0)) {
    if (image_ == nullptr) return;
    XelImageSetRoam(image_, center.GetRoam());
    ok_ = XelCfgConfigImageHandle(SampleCfg().c_str(), image_, "day") == 1 &&
          XelImageSetSize(image_, 320, 240) == 1;
  }
  ~ThreadImage() { XelImageDestroy(image_); }
  ThreadImage(const ThreadImage&) = delete;
  ThreadImage& operator=(const ThreadImage&) = delete;
  XEL_IMAGE Get() const { return ok_ ? image_ : nullptr; }

 private:
  XEL_IMAGE image_;
  bool ok_ = false;
};

// One round of every kind of query on one center; the record of its answers.
std::string Round(Velmor::CDORVCenter& center, XEL_IMAGE image, int renumberedFile = 0) {
  Record r(renumberedFile);
  ReadFeatures(center.GetMapReader(), r);
  Velmor::CRoam& roam = center.GetRoam();
  ReadAreas(roam, roam.RootAda(), 0, r);
  // The areas of the other map files, from areas found by name.
  for (const char* name : {"Testland", "Germany", "France"}) {
    unsigned long codes[4] = {};
    const int found = roam.GetAdaID(name, codes, 4, 0);
    r.Line("named").Text(name).Int(found);
    if (found >= 1) ReadAreas(roam, codes[0], kAreaDepth - 1, r);
  }
  ReadSearches(center.GetGeocoder(), r);
  if (image != nullptr) Draw(image, center.GetMapFile(), r);
  return r.Get();
}

// `rounds` rounds on one center with an image made in the calling thread.
std::vector<std::string> Rounds(Velmor::CDORVCenter& center, int rounds) {
  ThreadImage image(center);
  std::vector<std::string> out;
  if (image.Get() == nullptr) return out;
  for (int i = 0; i < rounds; ++i) out.push_back(Round(center, image.Get()));
  return out;
}

// Runs two jobs on two threads released at the same moment.
void RunTogether(const std::function<void()>& a, const std::function<void()>& b) {
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::thread first([&] { start.wait(); a(); });
  std::thread second([&] { start.wait(); b(); });
  go.set_value();
  first.join();
  second.join();
}

constexpr int kRounds = 4;

// Both process-wide centers, requested on this thread before any other, each open on a
// data set: center 0 on the geocoder's test maps, center 1 on the sample data set's maps.
// West Oakland is open in both, as two files of their own.
class HostTwoCenters : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY);
    Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
    opened_ = OpenQuery() && OpenService();
  }
  static bool OpenQuery() {
    return Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY)
               .Create(Cfg("geo-search.cfg").c_str(), "day", Maps().c_str(),
                       "nested-boundaries.qxm,geo-streets.qxm,west-oakland.qxm") == 1;
  }
  static bool OpenService() {
    return Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE)
               .Create(SampleCfg().c_str(), "day", Maps().c_str(), "west-oakland.qxm,village.qxm,world.qxm") == 1;
  }
  static void TearDownTestSuite() {
    Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY).Destroy();
    Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE).Destroy();
  }
  void SetUp() override { ASSERT_TRUE(opened_); }

  Velmor::CDORVCenter& Query() { return Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY); }
  Velmor::CDORVCenter& Service() { return Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE); }

  static bool opened_;
};
bool HostTwoCenters::opened_ = false;

TEST_F(HostTwoCenters, TwoThreadsGetTheAnswersOfOneThreadAlone) {
  // The threads start first, each opening its data set again and then querying engine
  // objects that nothing has used yet, so that lazily made state is made while both run;
  // the answers alone come after.
  std::vector<std::string> query, service;
  bool queryOpened = false, serviceOpened = false;
  RunTogether(
      [&] {
        Query().Destroy();
        queryOpened = OpenQuery();
        query = Rounds(Query(), kRounds);
      },
      [&] {
        Service().Destroy();
        serviceOpened = OpenService();
        service = Rounds(Service(), kRounds);
      });
  ASSERT_TRUE(queryOpened);
  ASSERT_TRUE(serviceOpened);
  const std::vector<std::string> queryAlone = Rounds(Query(), 1);
  const std::vector<std::string> serviceAlone = Rounds(Service(), 1);
  ASSERT_EQ(queryAlone.size(), 1u);
  ASSERT_EQ(serviceAlone.size(), 1u);
  // The rounds have something to compare: features, areas, search results and pixels.
  for (const std::string* alone : {&queryAlone[0], &serviceAlone[0]}) {
    EXPECT_NE(alone->find("\nfeature|"), std::string::npos);
    EXPECT_NE(alone->find("\narea|"), std::string::npos);
    EXPECT_NE(alone->find("\nfuzzy|Campbel Stret|1|"), std::string::npos);
    EXPECT_NE(alone->find("\ndraw|1|"), std::string::npos);
  }
  EXPECT_NE(queryAlone[0], serviceAlone[0]);
  ASSERT_EQ(query.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(service.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(query[i], queryAlone[0]) << "query center, round " << i;
    EXPECT_EQ(service[i], serviceAlone[0]) << "service center, round " << i;
  }
}

TEST_F(HostTwoCenters, AnImageHandedToAnotherThreadDrawsBesideItsFirstThread) {
  // An image first drawn on one thread, then handed to another, keeps drawing there while
  // the first thread draws a new image of its own: the two must share no text layout
  // state, though both were first drawn on the same thread.
  const std::vector<std::string> queryAlone = Rounds(Query(), 1);
  const std::vector<std::string> serviceAlone = Rounds(Service(), 1);
  ASSERT_EQ(queryAlone.size(), 1u);
  ASSERT_EQ(serviceAlone.size(), 1u);
  std::vector<std::string> query, service;
  ThreadImage moved(Service());
  ASSERT_NE(moved.Get(), nullptr);
  std::promise<void> drawnOnce;
  std::shared_future<void> handed = drawnOnce.get_future().share();
  std::thread first([&] {
    Round(Service(), moved.Get());
    drawnOnce.set_value();
    query = Rounds(Query(), kRounds);
  });
  std::thread second([&] {
    handed.wait();
    for (int i = 0; i < kRounds; ++i) service.push_back(Round(Service(), moved.Get()));
  });
  first.join();
  second.join();
  ASSERT_EQ(query.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(service.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(query[i], queryAlone[0]) << "new image on the first thread, round " << i;
    EXPECT_EQ(service[i], serviceAlone[0]) << "handed-over image, round " << i;
  }
}

TEST_F(HostTwoCenters, OpeningAndClosingAFileBesideAWorkingCenter) {
  // One thread opens and closes a further map file in its center and queries it in both
  // states, while the other works on the other center.
  const std::string extra = Maps() + "/roam-nested.qxm";
  struct Cycle {
    std::string open, closed;
    int number = 0;
  };
  auto cycles = [&](int count) {
    std::vector<Cycle> out;
    ThreadImage image(Service());
    if (image.Get() == nullptr) return out;
    for (int i = 0; i < count; ++i) {
      Cycle c;
      c.number = Service().GetMapFile().OpenFile(extra.c_str(), 1 /* read-only */);
      c.open = Round(Service(), image.Get(), c.number);
      Service().GetMapFile().CloseFile(c.number);
      c.closed = Round(Service(), image.Get());
      out.push_back(c);
    }
    return out;
  };
  std::vector<std::string> query;
  std::vector<Cycle> service;
  RunTogether([&] { query = Rounds(Query(), kRounds); }, [&] { service = cycles(kRounds); });
  const std::vector<std::string> queryAlone = Rounds(Query(), 1);
  const std::vector<Cycle> serviceAlone = cycles(1);
  ASSERT_EQ(queryAlone.size(), 1u);
  ASSERT_EQ(serviceAlone.size(), 1u);
  ASSERT_GT(serviceAlone[0].number, 0);
  EXPECT_NE(serviceAlone[0].open, serviceAlone[0].closed);
  ASSERT_EQ(query.size(), static_cast<std::size_t>(kRounds));
  ASSERT_EQ(service.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(query[i], queryAlone[0]) << "query center, round " << i;
    EXPECT_GT(service[i].number, 0) << "opening " << i;
    EXPECT_EQ(service[i].open, serviceAlone[0].open) << "with the file open, cycle " << i;
    EXPECT_EQ(service[i].closed, serviceAlone[0].closed) << "with the file closed, cycle " << i;
  }
}

}  // namespace
