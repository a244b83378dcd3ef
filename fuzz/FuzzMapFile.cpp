// Fuzz target: hostile map files read through the host engine. Each input is a whole map
// file; when it opens, the target walks it with every reading function of XEL_Read,
// XEL_Roam and the geocoder's searches, draws small views of it with XEL_Image (flat and
// 3D, zoomed in and out), and checks what comes back: no text beyond its documented
// buffer, no write past an identifier or code array, point counts that agree between the
// walk and the lookups, coordinates in range, results in their documented sets, bitmaps
// of the size set, pixel conversions that invert each other, labels inside the image.
//
// Mutation: libFuzzer's own byte mutations mostly break SQLite's header or the page count
// it promises, so nearly every input would be refused at the door. The custom mutator
// therefore keeps the first 100 bytes (the header) and the file's length, and chooses
// between two kinds of change:
//  - rows (three times in four): the input is loaded into an in-memory SQLite database and
//    one to three rows of the map tables are edited with SQL (a value replaced by a
//    mutated blob or text, an extreme number, another table's key, NULL or another type;
//    a row deleted or copied under a new key), then the database is written back. The file
//    stays a valid database, so the change reaches the engine's own decoding: geometry
//    blobs, texts longer than the buffers, codes out of range, parent cycles, boxes without
//    features, attribute gaps.
//  - pages: bytes after the header are mutated in place or a page is copied over another,
//    for damage that SQLite itself must catch behind an intact header.
// Inputs stay whole map files either way, so the seeds are plain compiled maps and every
// crash is a file that the engine and qxmap open as they are.
#include <glib.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "XelImageHost.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// A failed check names its line, so that a crash report says which invariant broke.
[[noreturn]] void Fail(int line) {
  std::fprintf(stderr, "FuzzMapFile: check failed at line %d\n", line);
  std::abort();
}
#define QX_CHECK(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__))

// True while the input is a database that SQLite finds sound. Answers of different
// queries agree with each other only then: on damaged pages SQLite may stop a scan at
// another place or read a broken record differently from one query to the next. Safety
// (buffers, ranges, identifiers) is checked on every file.
bool g_sound = false;
#define QX_CHECK_SOUND(condition) QX_CHECK(!g_sound || (condition))

bool SoundDatabase(const char* path) {
  sqlite3* db = nullptr;
  bool sound = false;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      sound = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return sound;
}

// ---------------------------------------------------------------------------------------
// Checks on what the engine hands back.

constexpr unsigned char kFill = 0x5A;
constexpr unsigned char kGuardByte = 0xA5;
constexpr std::size_t kGuard = 16;
constexpr std::uint32_t kNoArea = 0xFFFFFFFFu;

// A caller's text buffer of `room` bytes followed by guard bytes. It is filled with a
// marker first, so that a text left unterminated or a write past the room shows.
class TextBuffer {
 public:
  explicit TextBuffer(std::size_t room) : room_(room), bytes_(room + kGuard) { Refill(); }
  char* Data() { return bytes_.data(); }
  int Size() const { return static_cast<int>(room_); }
  void Refill() {
    std::memset(bytes_.data(), kFill, room_);
    std::memset(bytes_.data() + room_, kGuardByte, kGuard);
  }
  // The text written; aborts when it is not terminated within the room or the guard
  // bytes were touched.
  std::string Text() const {
    CheckGuard();
    QX_CHECK(std::memchr(bytes_.data(), '\0', room_) != nullptr);
    return std::string(bytes_.data());
  }
  // Aborts unless nothing at all was written.
  void CheckUntouched() const {
    CheckGuard();
    for (std::size_t i = 0; i < room_; ++i) QX_CHECK(static_cast<unsigned char>(bytes_[i]) == kFill);
  }

 private:
  void CheckGuard() const {
    for (std::size_t i = room_; i < bytes_.size(); ++i) {
      QX_CHECK(static_cast<unsigned char>(bytes_[i]) == kGuardByte);
    }
  }
  std::size_t room_;
  std::vector<char> bytes_;
};

// The buffers of one attribute, as documented: 6, 21 and 301 bytes.
struct AttrBuffers {
  TextBuffer first{6};
  TextBuffer name{21};
  TextBuffer value{301};
  void Refill() {
    first.Refill();
    name.Refill();
    value.Refill();
  }
  std::string Texts() const { return first.Text() + '\x01' + name.Text() + '\x01' + value.Text(); }
  void CheckUntouched() const {
    first.CheckUntouched();
    name.CheckUntouched();
    value.CheckUntouched();
  }
};

bool InRange(const tagLonLat& p) {
  return std::isfinite(p.lon) && std::isfinite(p.lat) && std::fabs(p.lon) <= 180.0 &&
         std::fabs(p.lat) <= 90.0;
}

void CheckCorners(const tagLonLat& first, const tagLonLat& second) {
  QX_CHECK(InRange(first) && InRange(second));
  QX_CHECK(first.lon <= second.lon && first.lat <= second.lat);
}

void CheckPoints(const tagLonLat* points, int count) {
  QX_CHECK(count >= 0);
  if (count == 0) return;
  QX_CHECK(points != nullptr);
  for (int i = 0; i < count; ++i) QX_CHECK(InRange(points[i]));
}

bool SameId(const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// An identifier the engine handed out for a feature of file `file`.
void CheckId(const _XEL_FEATURE_ID& id, int file) {
  QX_CHECK(id.words[0] == static_cast<std::uint32_t>(file));
  QX_CHECK(id.words[1] != 0 && id.words[2] == 0 && id.words[3] == 0);
}

// An area code the engine handed out for file `file`.
void CheckCode(unsigned long code, int file) {
  QX_CHECK(code <= 0xFFFFFFFFul);
  QX_CHECK(code != 0 && code != kNoArea);
  QX_CHECK((code >> 24) == static_cast<unsigned long>(file));
  QX_CHECK((code & 0x00FFFFFFul) != 0 && (code & 0x00FFFFFFul) != 0x00FFFFFFul);
}

void CheckCodeOrNone(unsigned long code, int file) {
  if (code != kNoArea) CheckCode(code, file);
}

// ---------------------------------------------------------------------------------------
// The reader.

struct WalkedFeature {
  _XEL_FEATURE_ID id;
  int points = 0;
  std::string name;
  std::vector<std::string> attributes;
};

constexpr std::size_t kKeptFeatures = 24;
constexpr std::size_t kKeptAttributes = 64;

// Every attribute of the feature delivered last, each checked.
std::vector<std::string> ReadAttributes(XEL_READER reader) {
  std::vector<std::string> texts;
  AttrBuffers b;
  for (;;) {
    b.Refill();
    int r = XelReaderNextAttr(reader, b.first.Data(), b.name.Data(), b.value.Data());
    if (r == 0) {
      b.CheckUntouched();
      break;
    }
    QX_CHECK(r == 1);
    std::string t = b.Texts();
    if (texts.size() < kKeptAttributes) texts.push_back(t);
  }
  return texts;
}

// The whole walk, long form, with the attributes of every feature; a second walk in the
// short form must deliver the same features with the same point counts.
std::vector<WalkedFeature> Walk(XEL_READER reader, int file) {
  std::vector<WalkedFeature> kept;
  std::vector<std::pair<_XEL_FEATURE_ID, int>> all;
  XelReaderReset(reader, nullptr, 0);
  for (;;) {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    double value = -1;
    int n = XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points, value);
    if (n == 0) break;
    QX_CHECK(n > 0);
    CheckPoints(points, n);
    CheckId(id, file);
    WalkedFeature f;
    f.id = id;
    f.points = n;
    f.name = t1.Text();
    t2.Text();
    t3.Text();
    f.attributes = ReadAttributes(reader);
    all.push_back({id, n});
    if (kept.size() < kKeptFeatures) kept.push_back(std::move(f));
  }
  {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    QX_CHECK(XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points) == 0);
  }

  XelReaderReset(reader, "", 0);
  std::size_t index = 0;
  for (;;) {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    int n = XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points);
    if (n == 0) break;
    CheckPoints(points, n);
    CheckId(id, file);
    t1.Text();
    QX_CHECK_SOUND(index < all.size() && SameId(id, all[index].first) && n == all[index].second);
    ++index;
  }
  QX_CHECK_SOUND(index == all.size());
  return kept;
}

// A walk within limits: what it delivers must keep them.
void LimitedWalk(XEL_READER reader, int file, const std::string& prefix) {
  tagLonLat first{}, second{};
  if (XelReaderRect(reader, first, second) == 1) CheckCorners(first, second);
  // The middle quarter of the data, corners given the wrong way round.
  const double dLon = (second.lon - first.lon) / 4, dLat = (second.lat - first.lat) / 4;
  XelReaderRectLimit(reader, tagLonLat{second.lon - dLon, second.lat - dLat},
                     tagLonLat{first.lon + dLon, first.lat + dLat});
  tagLonLat a{}, b{};
  QX_CHECK(XelReaderRect(reader, a, b) == 1);
  CheckCorners(a, b);
  XelReaderPriLimit(reader, 10, 0);
  XelReaderCatLimit(reader, 'k', "la");
  XelReaderReset(reader, prefix.c_str(), 1);
  for (;;) {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    int n = XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points);
    if (n == 0) break;
    CheckPoints(points, n);
    CheckId(id, file);
    std::string name = t1.Text();
    // A cut name still begins with an ASCII prefix: its first character always fits.
    if (!prefix.empty() && static_cast<unsigned char>(prefix[0]) < 0x80) {
      QX_CHECK(name.compare(0, prefix.size(), prefix) == 0);
    }
  }
  // Categories by name and prefix: only those pass, whatever the category table holds.
  XelReaderCatLimit(reader, 'k', nullptr);
  XelReaderCatLimit(reader, 'c', "highway., place.city ,");
  XelReaderReset(reader, nullptr, 1);
  for (;;) {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    int n = XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points);
    if (n == 0) break;
    CheckPoints(points, n);
    std::string category = t2.Text();
    QX_CHECK(category.compare(0, 8, "highway.") == 0 || category == "place.city");
  }
  XelReaderCatLimit(reader, 0, nullptr);
  XelReaderPriLimit(reader, 0, 127);
  XelReaderRectLimit(reader, tagLonLat{NAN, 0}, second);  // clears the rectangle
}

void CheckOneAttr(XEL_READER reader, const _XEL_FEATURE_ID& id, const WalkedFeature* walked) {
  AttrBuffers b;
  std::size_t count = 0;
  for (int index = 0;; ++index) {
    b.Refill();
    int r = XelFeatureOneAttr(reader, id, index, b.first.Data(), b.name.Data(), b.value.Data());
    if (r == 0) {
      b.CheckUntouched();
      break;
    }
    QX_CHECK(r == 1);
    std::string t = b.Texts();
    if (walked != nullptr && count < walked->attributes.size()) {
      QX_CHECK_SOUND(t == walked->attributes[count]);
    }
    ++count;
  }
  if (walked != nullptr && walked->attributes.size() < kKeptAttributes) {
    QX_CHECK_SOUND(count == walked->attributes.size());
  }
  for (int index : {-1, INT_MIN}) {
    b.Refill();
    QX_CHECK(XelFeatureOneAttr(reader, id, index, b.first.Data(), b.name.Data(), b.value.Data()) == 0);
    b.CheckUntouched();
  }
  // A damaged file may number attributes far beyond the last one that NextAttr reaches.
  b.Refill();
  if (XelFeatureOneAttr(reader, id, INT_MAX, b.first.Data(), b.name.Data(), b.value.Data()) == 1) {
    b.Texts();
  } else {
    b.CheckUntouched();
  }
}

// Points and attributes by identifier, both ways round.
void CheckFeature(XEL_READER reader, const WalkedFeature& f) {
  tagLonLat* points = nullptr;
  int n = XelFeaturePoints(reader, f.id, points);
  QX_CHECK_SOUND(n == f.points);
  CheckPoints(points, n);
  std::vector<tagLonLat> forward(points, points + n);
  CheckOneAttr(reader, f.id, &f);

  // Turning looks the feature up: on damaged pages the lookup may miss a feature that the
  // walk found, and the identifier is then left as it is.
  _XEL_FEATURE_ID reversed = f.id;
  XelReaderReverseFeature(reader, reversed);
  const bool turned = XelReaderIsReverseFeature(reader, reversed) == 1;
  QX_CHECK_SOUND(turned);
  QX_CHECK(turned || SameId(reversed, f.id));
  QX_CHECK(XelReaderIsReverseFeature(reader, f.id) == 0);
  QX_CHECK_SOUND(XelReaderIsSameFeature(reader, f.id, reversed) == 1);
  if (!turned) return;
  points = nullptr;
  int back = XelFeaturePoints(reader, reversed, points);
  CheckPoints(points, back);
  QX_CHECK_SOUND(back == n);
  for (int i = 0; back == n && i < n; ++i) {
    const tagLonLat& a = forward[static_cast<std::size_t>(n - 1 - i)];
    QX_CHECK_SOUND(points[i].lon == a.lon && points[i].lat == a.lat);
  }
  CheckOneAttr(reader, reversed, nullptr);
  XelReaderReverseFeature(reader, reversed);
  QX_CHECK_SOUND(SameId(reversed, f.id));
}

void CheckNearest(XEL_READER reader, int file, const tagLonLat& position) {
  constexpr int kCount = 4;
  constexpr int kRoom = kCount + 2;
  _XEL_FEATURE_ID ids[kRoom];
  for (double metres : {0.0, 30.0, 5000.0, 2.1e7}) {
    std::memset(ids, kGuardByte, sizeof ids);
    int n = XelFeatureNearest(reader, position, metres, ids, kCount);
    QX_CHECK(n >= 0 && n <= kCount);
    for (int i = 0; i < n; ++i) {
      CheckId(ids[i], file);
      tagLonLat* points = nullptr;
      int found = XelFeaturePoints(reader, ids[i], points);
      CheckPoints(points, found);
      QX_CHECK_SOUND(found > 0);
    }
    for (int i = n; i < kRoom; ++i) {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&ids[i]);
      for (std::size_t k = 0; k < sizeof ids[i]; ++k) QX_CHECK(bytes[k] == kGuardByte);
    }
  }
  QX_CHECK(XelFeatureNearest(reader, position, -1.0, ids, kCount) == 0);
  QX_CHECK(XelFeatureNearest(reader, position, NAN, ids, kCount) == 0);
  QX_CHECK(XelFeatureNearest(reader, position, 100.0, ids, 0) == 0);
}

void Scan(XEL_READER reader, int file, std::set<std::uint32_t>& walked) {
  XelReaderScanAllIDs(reader);
  std::size_t looked = 0;
  for (;;) {
    _XEL_FEATURE_ID id{};
    int r = XelReaderNextID(reader, id);
    if (r == 0) break;
    QX_CHECK(r == 1);
    CheckId(id, file);
    if (walked.count(id.words[1]) != 0 || looked >= kKeptFeatures) continue;
    // A feature the walk did not deliver: its geometry or its box is damaged or missing.
    ++looked;
    tagLonLat* points = nullptr;
    int n = XelFeaturePoints(reader, id, points);
    CheckPoints(points, n);
    CheckOneAttr(reader, id, nullptr);
  }
  _XEL_FEATURE_ID id{};
  QX_CHECK(XelReaderNextID(reader, id) == 0);
}

void CheckUnknownFeatures(XEL_READER reader, int file) {
  _XEL_FEATURE_ID none[] = {{{0, 0, 0, 0}},
                            {{0xFFFFFFFFu, 1, 0, 0}},
                            {{static_cast<std::uint32_t>(file) + 1, 1, 0, 0}},
                            {{static_cast<std::uint32_t>(file), 0, 0, 0}},
                            {{static_cast<std::uint32_t>(file) | 0x100u, 1, 0, 0}}};
  for (const _XEL_FEATURE_ID& id : none) {
    tagLonLat sentinel{1, 2};
    tagLonLat* points = &sentinel;
    QX_CHECK(XelFeaturePoints(reader, id, points) == 0 && points == &sentinel);
    AttrBuffers b;
    QX_CHECK(XelFeatureOneAttr(reader, id, 0, b.first.Data(), b.name.Data(), b.value.Data()) == 0);
    b.CheckUntouched();
  }
}

// ---------------------------------------------------------------------------------------
// The area tree.

struct AreaSeen {
  unsigned long code;
  std::string name;
};

void CheckRegions(XEL_ROAM roam, unsigned long area, unsigned long level, const std::string& name) {
  int rings = XelRoamRetrieveAdaRgn(roam, area);
  QX_CHECK(rings >= 0);
  int delivered = 0;
  for (;;) {
    tagLonLat* points = nullptr;
    int n;
    if (delivered % 2 == 0) {
      n = XelRoamNextRgn(roam, points);
    } else {
      unsigned long number = 0;
      tagLonLat label{};
      TextBuffer text(256);
      n = XelRoamNextRgn(roam, number, label, text.Data(), points);
      if (n > 0) {
        QX_CHECK(InRange(label));
        QX_CHECK_SOUND(number == level && text.Text() == name);
        text.Text();
      } else {
        text.CheckUntouched();
      }
    }
    if (n == 0) break;
    QX_CHECK(n > 0);
    CheckPoints(points, n);
    ++delivered;
    QX_CHECK(delivered <= rings);
  }
  QX_CHECK(delivered == rings);
  tagLonLat* points = nullptr;
  QX_CHECK(XelRoamNextRgn(roam, points) == 0);
}

void CheckNameLookup(XEL_ROAM roam, int file, const std::string& text, int option) {
  constexpr unsigned short kCapacity = 3;
  constexpr std::size_t kRoom = kCapacity + 2;
  unsigned long codes[kRoom];
  std::fill(codes, codes + kRoom, 0x5A5A5A5Aul);
  int n = XelRoamGetAdaID(roam, text.c_str(), codes, kCapacity, option);
  QX_CHECK(n >= 0 && n <= kCapacity);
  for (int i = 0; i < n; ++i) CheckCode(codes[i], file);
  for (std::size_t i = static_cast<std::size_t>(n); i < kRoom; ++i) QX_CHECK(codes[i] == 0x5A5A5A5Aul);
  QX_CHECK(XelRoamGetAdaID(roam, text.c_str(), codes, 0, option) == 0);
}

// One area: its attributes, bounds, regions, children and the lookups from its label and
// name. Returns its children.
std::vector<unsigned long> CheckArea(XEL_ROAM roam, int file, unsigned long area,
                                     AreaSeen& seen) {
  std::vector<unsigned long> children;
  unsigned long level = 0xDEADu;
  tagLonLat label{7, 7};
  TextBuffer name(256);
  int known = XelRoamGetAdaAttr(roam, area, level, label, name.Data());
  tagLonLat first{1, 1}, second{2, 2};
  int bounded = XelRoamAdaBound(roam, area, first, second);
  if (known == 0) {
    name.CheckUntouched();
    QX_CHECK(level == 0xDEADu && label.lon == 7 && label.lat == 7);
    QX_CHECK_SOUND(bounded == 0 && first.lon == 1 && second.lon == 2);
    unsigned short count = 99;
    QX_CHECK(XelRoamChildrenAda(roam, area, nullptr, 0, count) == -1 && count == 0);
    QX_CHECK(XelRoamRetrieveAdaRgn(roam, area) == 0);
    return children;
  }
  QX_CHECK(known == 1);
  QX_CHECK_SOUND(bounded == 1);
  QX_CHECK(InRange(label));
  CheckCorners(first, second);
  seen.name = name.Text();
  CheckCodeOrNone(XelRoamParentAda(roam, area), file);
  CheckRegions(roam, area, level, seen.name);

  // Children: first into a small array, then all of them (up to a bound).
  constexpr unsigned short kSmall = 2;
  constexpr unsigned short kMost = 64;
  unsigned long codes[kMost + 2];
  std::fill(codes, codes + kMost + 2, 0x5A5A5A5Aul);
  unsigned short left = 0xBEEF;
  int n = XelRoamChildrenAda(roam, area, codes, kSmall, left);
  if (n >= 0) {
    QX_CHECK(n <= kSmall);
    for (std::size_t i = static_cast<std::size_t>(n); i < kMost + 2u; ++i) QX_CHECK(codes[i] == 0x5A5A5A5Aul);
    std::size_t total = static_cast<std::size_t>(n) + left;
    QX_CHECK(left == 0 || n == kSmall);
    std::size_t want = std::min<std::size_t>(total, kMost);
    unsigned short left2 = 0xBEEF;
    int all = XelRoamChildrenAda(roam, area, codes, static_cast<unsigned short>(want), left2);
    if (all >= 0) {
      QX_CHECK(static_cast<std::size_t>(all) <= want);
      for (std::size_t i = static_cast<std::size_t>(all); i < kMost + 2u; ++i) QX_CHECK(codes[i] == 0x5A5A5A5Aul);
      for (int i = 0; i < all; ++i) {
        CheckCode(codes[i], file);
        children.push_back(codes[i]);
      }
    }
    unsigned short left3 = 0xBEEF;
    QX_CHECK(XelRoamChildrenAda(roam, area, nullptr, 5, left3) == 0);
  } else {
    QX_CHECK(n == -1 && left == 0);
  }

  for (const tagLonLat& p : {label, first, second, tagLonLat{(first.lon + second.lon) / 2, (first.lat + second.lat) / 2}}) {
    CheckCodeOrNone(XelRoamChildAda(roam, area, p), file);
    CheckCodeOrNone(XelRoamRightAda(roam, p, p), file);
  }
  CheckCodeOrNone(XelRoamRightAda(roam, first, second), file);
  if (!seen.name.empty()) {
    CheckNameLookup(roam, file, seen.name, 0);
    CheckNameLookup(roam, file, seen.name.substr(0, 2), 1);
  }
  QX_CHECK_SOUND(XelRoamSetAdaColor(roam, area, 0x00123456ul) == 1);
  return children;
}

void CheckAreas(XEL_ROAM roam, int file) {
  unsigned long root = XelRoamRootAda(roam);
  QX_CHECK(root == ((static_cast<unsigned long>(file) << 24) | 1ul));
  tagLonLat first{}, second{};
  QX_CHECK(XelRoamBound(roam, first, second) == 1);
  CheckCorners(first, second);

  // Breadth first from the root; a damaged file may hold cycles, so each area once.
  constexpr std::size_t kMostAreas = 64;
  std::set<unsigned long> visited{root};
  std::vector<unsigned long> queue{root};
  for (std::size_t next = 0; next < queue.size() && next < kMostAreas; ++next) {
    AreaSeen seen{queue[next], std::string()};
    for (unsigned long child : CheckArea(roam, file, queue[next], seen)) {
      if (visited.insert(child).second) queue.push_back(child);
    }
  }

  const unsigned long f = static_cast<unsigned long>(file);
  for (unsigned long none : {0ul, 0xFFFFFFFFul, f << 24, (f << 24) | 0xFFFFFFul, (f + 1) << 24 | 1ul}) {
    AreaSeen seen{none, std::string()};
    QX_CHECK(XelRoamParentAda(roam, none) == kNoArea);
    tagLonLat p{0, 0};
    QX_CHECK(XelRoamChildAda(roam, none, p) == kNoArea);
    QX_CHECK(CheckArea(roam, file, none, seen).empty());
  }
  unsigned long codes[2];
  QX_CHECK(XelRoamGetAdaID(roam, "a", codes, 2, 2) == 0);
}

// ---------------------------------------------------------------------------------------
// The geocoder's searches: what they write must stay in the buffer and in range.

void DrainNames(XEL_GEOCODE geo, int file, int (*next)(XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&)) {
  for (int i = 0; i < 40; ++i) {
    TextBuffer text(48);
    tagLonLat position{};
    _XEL_FEATURE_ID id{};
    int r = next(geo, text.Data(), text.Size(), position, id);
    QX_CHECK(r == 0 || r == 1);
    if (r == 0) {
      text.CheckUntouched();
      break;
    }
    text.Text();
    // Positions from the search tables are held to the globe; a stored feature number
    // that no identifier can carry gives "no feature".
    QX_CHECK(std::fabs(position.lon) <= 180.0 && std::fabs(position.lat) <= 90.0);
    if (id.words[0] != 0) CheckId(id, file);
    else QX_CHECK(id.words[1] == 0 && id.words[2] == 0 && id.words[3] == 0);
  }
}

void CheckGeocoder(XEL_READER reader, XEL_ROAM roam, int file, const std::string& word) {
  XEL_GEOCODE geo = XelGeoCreate(reader, roam);
  QX_CHECK(geo != nullptr);
  const tagLonLat sw{-180, -90}, ne{180, 90};
  unsigned long root = (static_cast<unsigned long>(file) << 24) | 1ul;
  int r = XelGeoStartListObject(geo, 0, nullptr, root, nullptr);
  QX_CHECK(r >= -1 && r <= 1);
  if (r == 1) DrainNames(geo, file, XelGeoNextListObject);
  if (!word.empty()) {
    r = XelGeoStartPrefixMatch(geo, 0, word.substr(0, 3).c_str(), sw, ne, nullptr, nullptr);
    QX_CHECK(r >= -1 && r <= 1);
    if (r == 1) DrainNames(geo, file, XelGeoNextPrefixName);
    r = XelGeoStartFuzzySearch(geo, 0, word.c_str(), root, nullptr, nullptr);
    QX_CHECK(r >= -1 && r <= 1);
    if (r == 1) DrainNames(geo, file, XelGeoNextFuzzyName);
    r = XelGeoListCross(geo, word.c_str(), sw, ne, nullptr, nullptr);
    QX_CHECK(r >= -1);
    for (int i = 0; r > 0 && i < 20; ++i) {
      TextBuffer text(48);
      tagLonLat position{};
      int c = XelGeoNextCross(geo, text.Data(), text.Size(), position);
      QX_CHECK(c == 0 || c == 1);
      if (c == 0) break;
      text.Text();
      QX_CHECK(std::fabs(position.lon) <= 180.0 && std::fabs(position.lat) <= 90.0);
    }
    tagLonLat position{};
    r = XelGeoStreetNumPosition(geo, word.c_str(), sw, ne, nullptr, 3, position, nullptr);
    QX_CHECK(r >= -1 && r <= 2);
    if (r > 0) QX_CHECK(std::isfinite(position.lon) && std::isfinite(position.lat));
  }
  XelGeoDestroy(geo);
}

// A search word from a name: its first letters, cut at a character boundary.
std::string SearchWord(const std::vector<WalkedFeature>& features) {
  for (const WalkedFeature& f : features) {
    if (f.name.empty()) continue;
    std::string word = f.name.substr(0, 24);
    while (!word.empty() && (static_cast<unsigned char>(word.back()) & 0x80) != 0) word.pop_back();
    if (!word.empty()) return word;
  }
  return std::string();
}

// ---------------------------------------------------------------------------------------
// The map image: small views of the file drawn flat and in 3D, and what the drawing
// hands back.

// The image's configuration: three draw levels (the finest with every layer, a middle one
// with a label limit, a zoomed-out one with few layers) and one style that draws each
// kind of category of the seeds: casings and labels of streets, light detail, dashed
// lines, area fills and names, symbols, place names, boundaries and house numbers.
constexpr char kImageConfig[] = R"cfg(
[image]
font = DejaVu Sans
style = fuzz

[image.levels]
level = 4, 0, 0, points lines areas light ada labels
level = 60, 0, 40, points lines areas ada labels, 24
level = 200000, 60, 100, points lines ada labels, 8

[image.fuzz]
background = #f2efe6
sky = #c8dcf0
ada_fill_alpha = 0.25
ada_width = 2
highway = line #ffffff, width 1.5, width_m 8, casing #909090, casing_width 0.8, text #202020, halo #ffffff, font 7, z 50
highway.footway = line #b07050, width 1, dashed, light, z 40
highway.motorway = line #e892a2, width 2.5, width_m 20, casing #c24e6b, casing_width 1, text #301018, halo #ffffff, font 8, z 90
building = fill #d9d0c9, outline #bfb3a8, outline_width 0.6, maxscale 5, light, z 6
landuse = fill #e3e8d3, z 1
leisure = fill #c8eac0, outline #80b080, text #206020, halo #ffffff, font 6, z 3
natural = fill #aac8ea, text #2050a0, font 6, z 2
waterway = line #6a9ad8, width 1.5, width_m 5, text #2050a0, font 6, z 20
railway = line #707070, width 1, dashed, z 30
power = line #505050, width 0.6, maxscale 20
amenity = symbol #c04848, symbol_size 5, outline #ffffff, outline_width 1, text #603030, halo #ffffff, font 6
place = text #101010, halo #ffffff, font 9, labelscale 2000, bold
boundary = line #8a68b0, width 1, text #8a68b0, halo #ffffff, font 7, ada
addr = symbol #808080, symbol_size 2, text #505050, font 6, labelscale 5
other = symbol #303030, symbol_size 3, line #303030, width 1, fill #d0d0d0

[roam.fuzz]
2 = #9e7fb8
4 = #b38fc9
8 = #c9a7d8
)cfg";

constexpr unsigned short kImageWidth = 80;
constexpr unsigned short kImageHeight = 60;

// A warning or error of Pango or GLib means the engine handed them something they do not
// take (invalid UTF-8, say): a failed check, as the application's log would fill with them.
GLogWriterOutput AbortOnLibraryWarning(GLogLevelFlags level, const GLogField* fields, gsize count,
                                       gpointer data) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    g_log_writer_standard_streams(level, fields, count, data);
    std::fprintf(stderr, "FuzzMapFile: a library warns\n");
    std::abort();
  }
  return g_log_writer_default(level, fields, count, data);
}

const char* ImageConfigPath() {
  static const char* path = [] {
    g_log_set_writer_func(AbortOnLibraryWarning, nullptr, nullptr);
    return WriteSideFile(kImageConfig);
  }();
  return path;
}

// The draw-switch table as configured: three levels by growing scale, each record's
// meaning within its bytes and the unused bytes 0.
void CheckDrawSwitch(XEL_IMAGE image) {
  tagDrawSwicth* table = nullptr;
  const int n = XelImageGetDrawSwitch(image, table);
  QX_CHECK(n == 3 && table != nullptr);
  for (int i = 0; i < n; ++i) {
    const tagDrawSwicth& level = table[i];
    QX_CHECK(std::isfinite(level.scale) && level.scale > 0);
    if (i > 0) QX_CHECK(level.scale > table[i - 1].scale);
    QX_CHECK(level.settings[0] < 64 && level.settings[1] <= 127 && level.settings[2] <= 127);
    QX_CHECK(level.settings[3] == 0);
    for (std::size_t k = 6; k < sizeof level.settings; ++k) QX_CHECK(level.settings[k] == 0);
  }
  QX_CHECK(table[0].scale == 4 && table[2].scale == 200000);
  QX_CHECK((table[1].settings[4] | table[1].settings[5] << 8) == 24);
}

// The bitmap of the last drawing: its header as set and every byte of its rows readable.
void CheckBitmap(XEL_IMAGE image, int bitsPerPixel) {
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  QX_CHECK(XelImageGetMap(image, info, bits) == 1);
  QX_CHECK(info != nullptr && bits != nullptr);
  const BITMAPINFOHEADER& h = info->bmiHeader;
  QX_CHECK(h.biSize == sizeof(BITMAPINFOHEADER));
  QX_CHECK(h.biWidth == kImageWidth && h.biHeight == -static_cast<LONG>(kImageHeight));
  QX_CHECK(h.biPlanes == 1 && h.biBitCount == bitsPerPixel);
  QX_CHECK(h.biCompression == (bitsPerPixel == 16 ? static_cast<DWORD>(BI_BITFIELDS)
                                                  : static_cast<DWORD>(BI_RGB)));
  const std::size_t stride = (kImageWidth * static_cast<std::size_t>(bitsPerPixel) / 8 + 3) & ~std::size_t{3};
  // A copy of every row end to end: a short pixel buffer is a sanitizer report.
  const unsigned char* bytes = static_cast<const unsigned char*>(bits);
  std::vector<unsigned char> rows(bytes, bytes + stride * kImageHeight);
  QX_CHECK(rows.size() == stride * kImageHeight);
}

// A pixel and back: the position of a pixel's middle falls in that pixel again.
void CheckRoundTrip(XEL_IMAGE image, const POINT& pt) {
  tagLonLat ll{};
  if (XelImageXY2LL(image, pt, ll) != 1) return;  // above the horizon or beyond the far limit
  QX_CHECK(std::isfinite(ll.lon) && std::isfinite(ll.lat));
  POINT back{-1, -1};
  QX_CHECK(XelImageLL2XY(image, ll, back) == 1);
  QX_CHECK(std::labs(back.x - pt.x) <= 1 && std::labs(back.y - pt.y) <= 1);
}

// Picking: at most the capacity, nothing written beyond it, each identifier a feature of
// the file that the reader finds.
void CheckPicking(XEL_IMAGE image, XEL_READER reader, int file, const POINT& pt) {
  constexpr unsigned short kCapacity = 3;
  constexpr std::size_t kRoom = kCapacity + 2;
  _XEL_FEATURE_ID ids[kRoom];
  for (unsigned short radius : {0, 6, 40}) {
    std::memset(ids, kGuardByte, sizeof ids);
    const int n = XelImageNearest(image, pt, radius, ids, kCapacity);
    QX_CHECK(n >= 0 && n <= kCapacity);
    for (int i = 0; i < n; ++i) {
      CheckId(ids[i], file);
      tagLonLat* points = nullptr;
      const int found = XelFeaturePoints(reader, ids[i], points);
      CheckPoints(points, found);
      QX_CHECK_SOUND(found > 0);
    }
    for (std::size_t i = static_cast<std::size_t>(n); i < kRoom; ++i) {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&ids[i]);
      for (std::size_t k = 0; k < sizeof ids[i]; ++k) QX_CHECK(bytes[k] == kGuardByte);
    }
  }
  QX_CHECK(XelImageNearest(image, pt, 5, ids, 0) == -1);
}

// The labels of the last drawing: within the level's limit, inside the image, and the
// boxes of different labels apart.
void CheckLabels(XEL_IMAGE image) {
  constexpr int kMostBoxes = 256;
  static RECT boxes[kMostBoxes];
  static int labels[kMostBoxes];
  const int count = XelHostImageLabelBoxes(image, boxes, labels, kMostBoxes);
  const int placed = XelHostImageLabelCount(image);
  QX_CHECK(count >= 0 && placed >= 0 && placed <= 256);
  QX_CHECK(count >= placed);
  const int n = std::min(count, kMostBoxes);
  for (int i = 0; i < n; ++i) {
    const RECT& b = boxes[i];
    QX_CHECK(labels[i] >= 0 && labels[i] < placed);
    QX_CHECK(b.left >= 0 && b.top >= 0 && b.right <= kImageWidth && b.bottom <= kImageHeight);
    for (int j = 0; j < i; ++j) {
      if (labels[j] == labels[i]) continue;
      const RECT& o = boxes[j];
      QX_CHECK(b.right <= o.left || o.right <= b.left || b.bottom <= o.top || o.bottom <= b.top);
    }
  }
}

// One view: drawn, read back and picked.
void DrawView(XEL_IMAGE image, XEL_READER reader, int file, int bitsPerPixel, unsigned short option) {
  XelImageDrawMap(image, option);
  CheckBitmap(image, bitsPerPixel);
  if ((option & 1) == 0) {
    CheckLabels(image);
  } else {
    QX_CHECK(XelHostImageLabelCount(image) == 0);
  }
  for (const POINT& pt : {POINT{kImageWidth / 2, kImageHeight / 2}, POINT{3, kImageHeight - 4},
                          POINT{kImageWidth - 1, 0}}) {
    CheckRoundTrip(image, pt);
  }
  CheckPicking(image, reader, file, POINT{kImageWidth / 2, kImageHeight / 2});
}

XEL_IMAGE CheckImage(XEL_READER reader, XEL_ROAM roam, int file, const tagLonLat& first,
                     const tagLonLat& second, const std::vector<WalkedFeature>& walked,
                     int bitsPerPixel) {
  XEL_IMAGE image = XelImageCreate(reader, static_cast<unsigned short>(bitsPerPixel), 0);
  QX_CHECK(image != nullptr);
  XelImageSetRoam(image, roam);
  QX_CHECK(XelImageRoam(image) == roam);
  QX_CHECK(XelCfgConfigImageHandle(ImageConfigPath(), image, "fuzz") == 1);
  QX_CHECK(XelCfgConfigRoamHandle(ImageConfigPath(), roam, "fuzz") == 1);
  CheckDrawSwitch(image);
  QX_CHECK(XelImageSetSize(image, kImageWidth, kImageHeight) == 1);

  const tagLonLat centre{(first.lon + second.lon) / 2, (first.lat + second.lat) / 2};
  int view = 0;
  for (const tagLonLat& at : {centre, first}) {
    for (double scale : {1.0, 8.0, 4000.0}) {
      for (bool threeD : {false, true}) {
        QX_CHECK(XelImageSetCenter(image, at.lon, at.lat) == 1);
        XelImageSetScale(image, scale);
        XelImageSetRotation(image, (view % 3) * 35.0);
        if (threeD) {
          XelImageSetEyePosition(image, 0, 400, 300);
          XelImageSetPerspective(image, 45.0, 0, 0);
          double fov = 0;
          long farLimit = 0, row = 0;
          QX_CHECK(XelImageGetPerspective(image, fov, farLimit, row) == 2);
        } else {
          XelImageSetPerspective(image, 0.0, 0, 0);
          double fov = 0;
          long farLimit = 0, row = 0;
          QX_CHECK(XelImageGetPerspective(image, fov, farLimit, row) == 1);
        }
        // Options in turn: everything, no overlay, no labels.
        static const unsigned short kOptions[] = {0, 2, 1};
        DrawView(image, reader, file, bitsPerPixel, kOptions[view % 3]);
        ++view;
      }
    }
  }

  // Fitting the view to features and to the data set's area: the view stays usable.
  XelImageSetPerspective(image, 0.0, 0, 0);
  if (!walked.empty()) {
    _XEL_FEATURE_ID ids[3];
    const int n = static_cast<int>(std::min<std::size_t>(walked.size(), 3));
    for (int i = 0; i < n; ++i) ids[i] = walked[static_cast<std::size_t>(i)].id;
    const int fitted = XelImageRescaleAndTranslateToFit(image, ids, n, 4.0, 0);
    QX_CHECK(fitted == 0 || fitted == 1);
    if (fitted == 1) DrawView(image, reader, file, bitsPerPixel, 0);
  }
  const unsigned long root = (static_cast<unsigned long>(file) << 24) | 1ul;
  const int fitted = XelImageRescaleAndTranslateToFit(image, root, 2, 0);
  QX_CHECK(fitted == 0 || fitted == 1);
  QX_CHECK(std::isfinite(XelImageGetScale(image)) && XelImageGetScale(image) > 0);
  return image;
}

// ---------------------------------------------------------------------------------------
// The mutator.

constexpr std::size_t kHeaderSize = 100;

struct Table {
  const char* name;
  const char* key;  // what selects one row: the rowid, or the primary key's columns
  unsigned weight;
};

const Table kTables[] = {
    {"feature", "rowid", 6},           {"attribute", "feature, seq", 4},
    {"area", "rowid", 5},              {"category", "rowid", 2},
    {"meta", "key", 1},                {"feature_box", "rowid", 2},
    {"area_box", "rowid", 2},          {"search_object", "rowid", 2},
    {"street_segment", "rowid", 1},    {"address", "rowid", 1},
    {"street_feature", "object, feature", 1},
    {"crossing", "object_a, object_b, lon, lat", 1},
};

// Columns whose values name rows of another table, so that edits make plausible links.
struct Link {
  const char* table;
  const char* column;
  const char* target;
  const char* targetColumn;
};
const Link kLinks[] = {
    {"area", "parent", "area", "code"},          {"attribute", "feature", "feature", "id"},
    {"feature", "category", "category", "code"}, {"feature_box", "id", "feature", "id"},
    {"area_box", "code", "area", "code"},        {"search_object", "feature", "feature", "id"},
    {"search_object", "area", "area", "code"},   {"address", "object", "search_object", "id"},
    {"street_segment", "object", "search_object", "id"},
    {"street_feature", "object", "search_object", "id"},
};

const std::int64_t kInterestingInts[] = {
    0, 1, -1, 2, 3, 4, 7, 8, 127, 128, 255, 256, 65535, 65536, 0xFFFFFE, 0xFFFFFF, 0x1000000,
    0x7FFFFFFF, -0x7FFFFFFF - 1, 0x80000000LL, 0xFFFFFFFFLL, 0x100000000LL, 0x100000001LL,
    900000000, 900000001, -900000001, 1800000000, 1800000001, -1800000001,
    INT64_MAX, INT64_MIN};

const double kInterestingReals[] = {0.0, -0.0, -1.0, 1e300, -1e300, HUGE_VAL, -HUGE_VAL, 1e-310};

using Random = std::minstd_rand;

std::size_t Pick(Random& rng, std::size_t n) { return n == 0 ? 0 : rng() % n; }

class Db {
 public:
  ~Db() {
    if (db_ != nullptr) sqlite3_close(db_);
  }
  bool Load(const std::uint8_t* data, std::size_t size) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return false;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
    if (copy == nullptr) return false;
    std::memcpy(copy, data, size);
    return sqlite3_deserialize(db_, "main", copy, static_cast<sqlite3_int64>(size),
                               static_cast<sqlite3_int64>(size),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) ==
           SQLITE_OK;
  }
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Query {
 public:
  Query(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  bool Ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* Get() const { return stmt_; }
  bool Row() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
  bool Run() {
    if (stmt_ == nullptr) return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::int64_t CountRows(sqlite3* db, const std::string& table) {
  Query q(db, "SELECT count(*) FROM \"" + table + "\"");
  return q.Row() ? sqlite3_column_int64(q.Get(), 0) : 0;
}

std::vector<std::string> Columns(sqlite3* db, const std::string& table, bool keysOnly) {
  std::vector<std::string> out;
  Query q(db, "SELECT name, pk FROM pragma_table_info(?1)");
  if (!q.Ok()) return out;
  sqlite3_bind_text(q.Get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (q.Row()) {
    if (keysOnly && sqlite3_column_int(q.Get(), 1) == 0) continue;
    out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q.Get(), 0)));
  }
  return out;
}

std::string RowFilter(const Table& t) {
  return std::string(" WHERE (") + t.key + ") = (SELECT " + t.key + " FROM \"" + t.name +
         "\" LIMIT 1 OFFSET ?9)";
}

// A text that tries the engine's cutting: ASCII before a run of multi-byte characters, so
// that one of them straddles a buffer's end.
std::string LongText(Random& rng) {
  static const std::size_t kLengths[] = {5, 6, 7, 20, 21, 22, 255, 256, 257, 300, 301, 302, 1100, 5000};
  static const char* const kChars[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                       "\xFF"};
  std::size_t length = kLengths[Pick(rng, std::size(kLengths))];
  std::string text(Pick(rng, 4), 'x');
  std::string unit = Pick(rng, 7) == 6 ? std::string(1, '\0') : kChars[Pick(rng, 6)];
  while (text.size() < length) text += unit;
  text.resize(length);
  return text;
}

// A geometry blob built from extreme counts and deltas.
std::vector<std::uint8_t> OddGeometry(Random& rng) {
  static const std::uint64_t kCounts[] = {0, 1, 2, 3, 5, 127, 128, 1u << 20, (1u << 20) + 1,
                                          1u << 24, (1u << 24) + 1, 0xFFFFFFFFull, ~0ull};
  std::vector<std::uint8_t> out;
  auto put = [&out](std::uint64_t v) {
    while (v >= 0x80) {
      out.push_back(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
  };
  std::size_t rings = 1 + Pick(rng, 3);
  put(Pick(rng, 4) == 0 ? kCounts[Pick(rng, std::size(kCounts))] : rings);
  for (std::size_t r = 0; r < rings; ++r) {
    std::size_t points = 1 + Pick(rng, 5);
    put(Pick(rng, 4) == 0 ? kCounts[Pick(rng, std::size(kCounts))] : points);
    for (std::size_t i = 0; i < points; ++i) {
      for (int k = 0; k < 2; ++k) {
        std::uint64_t v = Pick(rng, 3) == 0 ? kCounts[Pick(rng, std::size(kCounts))] * 2
                                            : static_cast<std::uint64_t>(rng() % 4000);
        put(v);
      }
    }
  }
  if (Pick(rng, 4) == 0 && !out.empty()) out.pop_back();
  return out;
}

// Binds a new value for `column` of one row to parameter 1, from its old value.
void BindNewValue(sqlite3* db, sqlite3_stmt* update, const Table& t, const std::string& column,
                  std::int64_t offset, Random& rng) {
  for (const Link& link : kLinks) {
    if (column == link.column && std::strcmp(t.name, link.table) == 0 && Pick(rng, 2) == 0) {
      std::int64_t rows = CountRows(db, link.target);
      Query q(db, std::string("SELECT \"") + link.targetColumn + "\" FROM \"" + link.target +
                      "\" LIMIT 1 OFFSET ?1");
      if (rows > 0 && q.Ok()) {
        sqlite3_bind_int64(q.Get(), 1, static_cast<sqlite3_int64>(Pick(rng, static_cast<std::size_t>(rows))));
        if (q.Row()) {
          sqlite3_bind_value(update, 1, sqlite3_column_value(q.Get(), 0));
          return;
        }
      }
    }
  }
  Query old(db, "SELECT \"" + column + "\" FROM \"" + t.name + "\"" + RowFilter(t));
  if (!old.Ok()) return;
  sqlite3_bind_int64(old.Get(), 9, offset);
  int type = old.Row() ? sqlite3_column_type(old.Get(), 0) : SQLITE_NULL;
  if (Pick(rng, 10) == 0) type = static_cast<int>(1 + Pick(rng, 5));  // another type
  switch (type) {
    case SQLITE_INTEGER: {
      std::int64_t v = sqlite3_column_int64(old.Get(), 0);
      switch (Pick(rng, 4)) {
        case 0: v = kInterestingInts[Pick(rng, std::size(kInterestingInts))]; break;
        // Wrapping arithmetic: the old value may be any 64-bit number.
        case 1: v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) + Pick(rng, 9) - 4); break;
        case 2: v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)); break;
        default: v ^= std::int64_t{1} << Pick(rng, 63); break;
      }
      sqlite3_bind_int64(update, 1, v);
      return;
    }
    case SQLITE_FLOAT:
      sqlite3_bind_double(update, 1, kInterestingReals[Pick(rng, std::size(kInterestingReals))]);
      return;
    case SQLITE_TEXT: {
      if (Pick(rng, 2) == 0) {
        std::string text = LongText(rng);
        sqlite3_bind_text64(update, 1, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
      }
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(old.Get(), 0));
      std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(old.Get(), 0));
      std::vector<std::uint8_t> bytes(size + 64);
      if (text != nullptr && size > 0) std::memcpy(bytes.data(), text, size);
      std::size_t n = LLVMFuzzerMutate(bytes.data(), size, bytes.size());
      sqlite3_bind_text64(update, 1, reinterpret_cast<const char*>(bytes.data()), n,
                          SQLITE_TRANSIENT, SQLITE_UTF8);
      return;
    }
    case SQLITE_BLOB: {
      if (Pick(rng, 3) == 0) {
        std::vector<std::uint8_t> blob = OddGeometry(rng);
        sqlite3_bind_blob64(update, 1, blob.data(), blob.size(), SQLITE_TRANSIENT);
        return;
      }
      const void* blob = sqlite3_column_blob(old.Get(), 0);
      std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(old.Get(), 0));
      std::vector<std::uint8_t> bytes(size + 64);
      if (blob != nullptr && size > 0) std::memcpy(bytes.data(), blob, size);
      std::size_t n = LLVMFuzzerMutate(bytes.data(), size, bytes.size());
      sqlite3_bind_blob64(update, 1, bytes.data(), n, SQLITE_TRANSIENT);
      return;
    }
    default:
      sqlite3_bind_null(update, 1);
      return;
  }
}

// One edit of one row; true when the database changed.
bool EditRow(sqlite3* db, Random& rng) {
  unsigned total = 0;
  for (const Table& t : kTables) total += t.weight;
  unsigned pick = static_cast<unsigned>(Pick(rng, total));
  const Table* table = &kTables[0];
  for (const Table& t : kTables) {
    if (pick < t.weight) {
      table = &t;
      break;
    }
    pick -= t.weight;
  }
  const Table& t = *table;
  std::int64_t rows = CountRows(db, t.name);
  if (rows <= 0) return false;
  std::int64_t offset = static_cast<std::int64_t>(Pick(rng, static_cast<std::size_t>(rows)));
  std::size_t action = Pick(rng, 10);
  std::string name = std::string("\"") + t.name + "\"";
  if (action == 0) {
    Query q(db, "DELETE FROM " + name + RowFilter(t));
    if (!q.Ok()) return false;
    sqlite3_bind_int64(q.Get(), 9, offset);
    return q.Run() && sqlite3_changes(db) > 0;
  }
  if (action == 1) {
    // A copy of the row under another key.
    std::vector<std::string> keys = Columns(db, t.name, true);
    if (keys.empty()) keys = Columns(db, t.name, false);
    if (keys.empty()) return false;
    const std::string key = keys[Pick(rng, keys.size())];
    Query copy(db, "CREATE TEMP TABLE qx_copy AS SELECT * FROM " + name + RowFilter(t));
    if (!copy.Ok()) return false;
    sqlite3_bind_int64(copy.Get(), 9, offset);
    bool ok = copy.Run();
    if (ok) {
      Query rekey(db, "UPDATE temp.qx_copy SET \"" + key + "\" = ?1");
      sqlite3_bind_int64(rekey.Get(), 1, Pick(rng, 2) == 0
                                             ? kInterestingInts[Pick(rng, std::size(kInterestingInts))]
                                             : static_cast<std::int64_t>(rows + 1 + Pick(rng, 4)));
      Query insert(db, "INSERT INTO main." + name + " SELECT * FROM temp.qx_copy");
      ok = rekey.Run() && insert.Run() && sqlite3_changes(db) > 0;
    }
    sqlite3_exec(db, "DROP TABLE IF EXISTS temp.qx_copy", nullptr, nullptr, nullptr);
    return ok;
  }
  std::vector<std::string> columns = Columns(db, t.name, false);
  if (columns.empty()) return false;
  const std::string column = columns[Pick(rng, columns.size())];
  Query update(db, "UPDATE " + name + " SET \"" + column + "\" = ?1" + RowFilter(t));
  if (!update.Ok()) return false;
  sqlite3_bind_int64(update.Get(), 9, offset);
  BindNewValue(db, update.Get(), t, column, offset, rng);
  return update.Run() && sqlite3_changes(db) > 0;
}

std::size_t MutateRows(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& rng) {
  Db db;
  if (!db.Load(data, size)) return 0;
  bool changed = false;
  for (std::size_t edits = 1 + Pick(rng, 3); edits > 0; --edits) changed |= EditRow(db.Handle(), rng);
  if (!changed) return 0;
  sqlite3_int64 outSize = 0;
  unsigned char* out = sqlite3_serialize(db.Handle(), "main", &outSize, 0);
  if (out == nullptr) return 0;
  std::size_t n = static_cast<std::size_t>(outSize);
  bool fits = n > kHeaderSize && n <= maxSize;
  if (fits) std::memcpy(data, out, n);
  sqlite3_free(out);
  return fits ? n : 0;
}

std::size_t PageSize(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  std::size_t page = static_cast<std::size_t>(data[16]) << 8 | data[17];
  if (page == 1) page = 65536;
  return page >= 512 && (page & (page - 1)) == 0 ? page : 4096;
}

// Damage behind the header: a window of bytes mutated in place, or one page copied over
// another. The length stays, so the pages that the header promises are all there.
std::size_t MutatePages(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& rng) {
  if (size <= kHeaderSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::size_t page = PageSize(data, size);
  std::size_t pages = (size + page - 1) / page;
  if (pages > 2 && Pick(rng, 5) == 0) {
    std::size_t from = Pick(rng, pages - 1) + 1;
    std::size_t to = Pick(rng, pages - 1) + 1;
    std::size_t n = std::min({page, size - from * page, size - to * page});
    if (from != to) std::memmove(data + to * page, data + from * page, n);
    return size;
  }
  std::size_t start = std::max(kHeaderSize, Pick(rng, pages) * page + Pick(rng, page));
  if (start >= size) start = kHeaderSize + Pick(rng, size - kHeaderSize);
  std::size_t window = std::min<std::size_t>(size - start, 1 + Pick(rng, 64));
  std::vector<std::uint8_t> bytes(data + start, data + start + window);
  std::size_t n = LLVMFuzzerMutate(bytes.data(), window, window);
  std::memcpy(data + start, bytes.data(), n);
  return size;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  Random rng(seed);
  if (size > kHeaderSize && Pick(rng, 4) != 0) {
    std::size_t n = MutateRows(data, size, maxSize, rng);
    if (n != 0) return n;
  }
  return MutatePages(data, size, maxSize, rng);
}

// Crossing two map files: the first with one page of the second in its place.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data1, std::size_t size1,
                                                 const std::uint8_t* data2, std::size_t size2,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
  Random rng(seed);
  std::size_t n = std::min(size1, maxOutSize);
  std::memcpy(out, data1, n);
  std::size_t page = PageSize(data1, size1);
  if (page == 0 || n <= page) return n;
  std::size_t index = 1 + Pick(rng, n / page);
  std::size_t start = index * page;
  if (start < n && start < size2) {
    std::memcpy(out + start, data2 + start, std::min({page, n - start, size2 - start}));
  }
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = WriteScratchFile(data, size);
  XEL_FILES files = XelFilesCreate();
  QX_CHECK(files != nullptr);
  XelFilesSetBufferSize(files, 256, 0);
  int file = XelFilesOpen(files, path, 1);
  g_sound = file > 0 && SoundDatabase(path);
  if (file <= 0) {
    QX_CHECK(file >= -7 && file <= -2);
    tagLonLat first{3, 4}, second{5, 6};
    QX_CHECK(XelFilesGetBound(files, first, second) == 0 && first.lon == 3 && second.lat == 6);
    XelFilesDestroy(files);
    return 0;
  }
  QX_CHECK(file == 1);
  tagLonLat first{}, second{};
  QX_CHECK(XelFilesGetBound(files, first, second) == 1);
  CheckCorners(first, second);
  _Bin_LonLat binFirst{}, binSecond{};
  QX_CHECK(XelFilesGetBound(files, binFirst, binSecond) == 1);
  QX_CHECK(binFirst.lon <= binSecond.lon && binFirst.lat <= binSecond.lat);
  QX_CHECK(binFirst.lon >= -1800000000 && binSecond.lon <= 1800000000);
  QX_CHECK(binFirst.lat >= -900000000 && binSecond.lat <= 900000000);

  XEL_READER reader = XelReaderCreate(files);
  QX_CHECK(reader != nullptr);
  std::vector<WalkedFeature> walked = Walk(reader, file);
  std::set<std::uint32_t> walkedIds;
  for (const WalkedFeature& f : walked) {
    walkedIds.insert(f.id.words[1]);
    CheckFeature(reader, f);
  }
  std::string word = SearchWord(walked);
  LimitedWalk(reader, file, word.substr(0, 1));
  tagLonLat centre{(first.lon + second.lon) / 2, (first.lat + second.lat) / 2};
  for (const tagLonLat& p : {centre, first, second, tagLonLat{0, 0}, tagLonLat{180, -90}}) {
    CheckNearest(reader, file, p);
  }
  if (!walked.empty()) {
    tagLonLat* points = nullptr;
    if (XelFeaturePoints(reader, walked.front().id, points) > 0) {
      tagLonLat p = points[0];
      CheckNearest(reader, file, p);
    }
  }
  Scan(reader, file, walkedIds);
  CheckUnknownFeatures(reader, file);

  XEL_ROAM roam = XelRoamCreate(files);
  QX_CHECK(roam != nullptr);
  CheckAreas(roam, file);
  CheckGeocoder(reader, roam, file, word);
  const int bitsPerPixel = size % 2 == 0 ? 32 : 16;
  XEL_IMAGE image = CheckImage(reader, roam, file, first, second, walked, bitsPerPixel);

  // Closing the file ends the walk and the scan; its identifiers and codes name nothing.
  XelReaderReset(reader, nullptr, 0);
  XelReaderScanAllIDs(reader);
  XelFilesCloseFile(files, file);
  {
    TextBuffer t1(256), t2(256), t3(256);
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    QX_CHECK(XelReaderNextFeature(reader, t1.Data(), t2.Data(), t3.Data(), id, points) == 0);
    QX_CHECK(XelReaderNextID(reader, id) == 0);
    if (!walked.empty()) QX_CHECK(XelFeaturePoints(reader, walked.front().id, points) == 0);
    QX_CHECK(XelRoamRootAda(roam) == kNoArea);
    QX_CHECK(XelRoamRetrieveAdaRgn(roam, (static_cast<unsigned long>(file) << 24) | 1ul) == 0);
    QX_CHECK(XelFilesGetBound(files, first, second) == 0);
    // With no file open the image draws its background only and picks nothing.
    XelImageDrawMap(image, 0);
    CheckBitmap(image, bitsPerPixel);
    QX_CHECK(XelHostImageLabelCount(image) == 0);
    _XEL_FEATURE_ID picked[2];
    QX_CHECK(XelImageNearest(image, POINT{kImageWidth / 2, kImageHeight / 2}, 40, picked, 2) == 0);
  }

  XelImageDestroy(image);
  XelRoamDestroy(roam);
  XelReaderDestroy(reader);
  XelFilesDestroy(files);
  return 0;
}
