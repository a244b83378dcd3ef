// The reader's and the area object's answers, checked against the limits set, the open
// files and one another.
#include "FeatureOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace QxSoak {
namespace {

// NextFeature, GetAdaAttr and NextRgn fill their texts without being told a size, so 256 bytes is
// what they have to keep to by themselves. A smaller buffer here would turn a correct answer into
// an overrun.
constexpr int kTextRoom = 256;
// The rooms of the three attribute texts. No size is passed along with them either, so these
// numbers and the pointers handed to NextAttr and FeatureOneAttr have to agree.
constexpr int kAttrFirstRoom = 6;
constexpr int kAttrNameRoom = 21;
constexpr int kAttrValueRoom = 301;
// An overrun of up to 16 bytes still lands inside the array, where Untouched finds it.
constexpr int kGuardBytes = 16;
// Must not be zero: Sound looks for a terminator, and a buffer that was never written has to fail
// that search.
constexpr unsigned char kGuard = 0x5A;
constexpr int kMaxAttributes = 256;
constexpr std::size_t kMaxWalk = 300;
constexpr int kNearestRoom = 64;
constexpr unsigned short kChildRoom = 64;
constexpr unsigned short kAreaIdRoom = 16;
// The answer of RootAda, ParentAda, ChildAda and RightAda when there is no area to name.
constexpr unsigned long kNoArea = 0xFFFFFFFFul;
// In degrees, about 0.1 metre of latitude. It absorbs rounding between bounds and coordinates that
// were worked out separately.
constexpr double kSlack = 1e-6;
// A feature identifier keeps its file's number in the low eight bits of its first word, while an
// area code keeps it in the top byte. For file 3 that is 0x00000003 in an identifier and
// 0x03000000 in an area code.
constexpr int kFileNumberBits = 0xFF;
constexpr char kKindLetters[] = {'p', 'l', 'a'};

// A text buffer with guard bytes behind the room it hands out.
template <int Room>
struct Guarded {
  char bytes[Room + kGuardBytes];
  // The fill covers the room as well as the guard, so Untouched(0) can show that a call which gave
  // no result wrote nothing at all.
  Guarded() { std::memset(bytes, kGuard, sizeof bytes); }
  // The text ends within the room and nothing behind the room was written.
  bool Sound() const { return std::memchr(bytes, '\0', Room) != nullptr && Untouched(Room); }
  // Nothing from `from` on was written.
  bool Untouched(int from) const {
    for (int i = from; i < Room + kGuardBytes; ++i) {
      // The cast keeps the comparison the same whether plain char is signed or not.
      if (static_cast<unsigned char>(bytes[i]) != kGuard) return false;
    }
    return true;
  }
};

// Compares the words bit for bit, direction included. A feature and its reversed identifier differ
// here, though IsSameFeature takes them for the same one.
bool IdsEqual(const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b) {
  return std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

bool CategoryAllowed(const std::vector<std::string>& categories, const std::string& category) {
  // No categories in the limits means that the walk was not limited by category.
  if (categories.empty()) return true;
  for (const std::string& entry : categories) {
    // An entry ending in a dot is a prefix, one without has to equal the whole category. So
    // "road." admits "road.primary" but neither "roadside" nor a bare "road", which is shorter
    // than the entry.
    if (!entry.empty() && entry.back() == '.' ? category.compare(0, entry.size(), entry) == 0 : category == entry) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Both members are references. The draws come from the state's own generator, so adding or
// removing one shifts the arguments of the operations that follow, and the state has to outlive
// this object.
FeatureOps::FeatureOps(SoakState& state) : state_(state), random_(state.Random()) {}

void FeatureOps::Run(std::size_t kind) {
  // Eight cases and the default make up the kKinds of 9. A new operation needs its own case as
  // well as a higher kKinds, or its number ends in Colours.
  switch (kind) {
    case 0: Walk(); break;
    case 1: UndisturbedWalk(); break;
    case 2: ById(); break;
    case 3: Nearest(); break;
    case 4: Scan(); break;
    case 5: AreaTree(); break;
    case 6: AreaByName(); break;
    case 7: Regions(); break;
    default: Colours(); break;
  }
}

// Draws limits, sets them on the reader and returns the same limits for ReadWalk to check against.
// What is not drawn is not touched on the reader, so this relies on the previous walk having ended
// with ClearLimits. A rectangle may be combined with categories or with a kind.
FeatureOps::Limits FeatureOps::SetLimits() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  Limits limits;
  // The rectangle is centred on a position within an open file, so there has to be one. A position
  // drawn from the whole world would mostly give empty walks.
  if (random_.Chance(0.6) && state_.AnyOpen()) {
    const MapFileInfo& file = state_.Data().Files()[random_.Pick(state_.Open()).file];
    const double lon = random_.Real(file.min.lon, file.max.lon);
    const double lat = random_.Real(file.min.lat, file.max.lat);
    // Half the side of the rectangle, in degrees. With a centre at longitude 10 and d of 0.5 it
    // runs from 9.5 to 10.5, and it may reach beyond the file's bounds.
    const double d = random_.LogReal(1e-4, 1.0);
    limits.rect = true;
    limits.min = {lon - d, lat - d};
    limits.max = {lon + d, lat + d};
    // Any two opposite corners, in either order.
    if (random_.Chance(0.5)) {
      reader.RectLimit(limits.max, limits.min);
    } else {
      reader.RectLimit(tagLonLat{limits.min.lon, limits.max.lat}, tagLonLat{limits.max.lon, limits.min.lat});
    }
  }
  if (random_.Chance(0.4) && !state_.Data().Categories().empty()) {
    std::string list;
    const long entries = random_.Between(1, 3);
    for (long i = 0; i < entries; ++i) {
      std::string entry = random_.Pick(state_.Data().Categories());
      const std::size_t dot = entry.find('.');
      // Keeps the dot, which is what marks a prefix for CategoryAllowed: "road.primary" has its
      // dot at index 4 and becomes "road.".
      if (random_.Chance(0.4) && dot != std::string::npos) entry = entry.substr(0, dot + 1);  // its group
      limits.categories.push_back(entry);
      if (!list.empty()) list += ',';
      list += entry;
    }
    // At least one entry has been joined by now. &list[0] gives the writable, terminated text that
    // c_str() would not.
    reader.CatLimit('c', &list[0]);
  } else if (random_.Chance(0.3)) {
    // Reached only when no categories were drawn, so a walk is limited by category or by kind but
    // not by both. With categories at hand that is 0.6 times 0.3, or 18 in 100 walks.
    limits.kind = kKindLetters[random_.Below(3)];
    char kind[] = {limits.kind, '\0'};
    reader.CatLimit('k', kind);
  }
  return limits;
}

// Walk and UndisturbedWalk end with this. A limit left on the reader would narrow a later walk
// whose Limits knows nothing of it, and two walks that should agree would be started under
// different conditions.
void FeatureOps::ClearLimits() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN corner stands for no rectangle at all; FileOps::CheckBounds lifts the limit in the same
  // way.
  reader.RectLimit(tagLonLat{nan, nan}, tagLonLat{0, 0});
  reader.PriLimit(0, 127);
  reader.CatLimit(0, nullptr);
}

// Goes on from wherever the reader's walk stands, so the caller resets the reader first and may
// read one walk in several calls. Fewer identifiers than `count` means that the walk reached its
// end.
std::vector<_XEL_FEATURE_ID> FeatureOps::ReadWalk(const Limits& limits, std::size_t count) {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  std::vector<_XEL_FEATURE_ID> ids;
  for (std::size_t i = 0; i < count; ++i) {
    // Made anew for each feature, so that a text left from the one before cannot pass for an
    // answer.
    Guarded<kTextRoom> name, category, ref;
    _XEL_FEATURE_ID id{{0, 0, 0, 0}};
    tagLonLat* points = nullptr;
    // Starts below zero, so a call that leaves the measure unset fails the check further down.
    double value = -1;
    const int n = reader.NextFeature(name.bytes, category.bytes, ref.bytes, id, points, value);
    state_.Check(n >= 0, "NextFeature gave %d", n);
    if (n == 0) {
      // The end has to be lasting: one more call after the first 0 must give 0 again and not begin
      // the walk anew.
      state_.Check(reader.NextFeature(name.bytes, category.bytes, ref.bytes, id, points) == 0,
                   "a walk went on after its end");
      break;
    }
    state_.Check(points != nullptr && name.Sound() && category.Sound() && ref.Sound(),
                 "NextFeature gave no points or wrote past its 256-byte texts");
    state_.Check(CategoryAllowed(limits.categories, category.bytes),
                 "a walk limited to %zu categories (%s ...) delivered a feature of '%s'", limits.categories.size(),
                 limits.categories.empty() ? "" : limits.categories.front().c_str(), category.bytes);
    // The top bit of the first word marks a feature turned round. A walk gives features in their
    // stored direction, and ById relies on remembered identifiers being forward ones.
    state_.Check(!(id.words[0] & 0x80000000u), "a walk delivered a reversed identifier");
    state_.Check(std::isfinite(value) && value >= 0, "NextFeature gave the measure %g", value);
    // Turns the number inside the identifier into the file's index in Data().Files(). The number
    // changes with each opening, the index does not.
    const std::size_t file = state_.FileOfNumber(static_cast<int>(id.words[0] & kFileNumberBits));
    state_.Check(file != SoakState::kNoFile, "a walk delivered a feature of no open file");
    const MapFileInfo& info = state_.Data().Files()[file];
    tagLonLat min = points[0], max = points[0];
    for (int p = 0; p < n; ++p) {
      state_.Check(points[p].lon >= info.min.lon - kSlack && points[p].lon <= info.max.lon + kSlack &&
                       points[p].lat >= info.min.lat - kSlack && points[p].lat <= info.max.lat + kSlack,
                   "point %d of a feature of %s lies outside its bounds", p, info.name.c_str());
      // Grows the feature's own box point by point, for the test against the limit rectangle
      // below.
      min = {std::min(min.lon, points[p].lon), std::min(min.lat, points[p].lat)};
      max = {std::max(max.lon, points[p].lon), std::max(max.lat, points[p].lat)};
    }
    // An area gives its first outer ring only, which need not meet the rectangle that
    // its other rings meet: lines and points give every point.
    const bool ring = n >= 4 && points[0].lon == points[n - 1].lon && points[0].lat == points[n - 1].lat;
    // Tests that the two boxes overlap, not that a point lies inside: a line may cross the
    // rectangle without having a vertex in it. A line from longitude 0 to 10 meets a limit of 4 to
    // 6, as 0 <= 6 and 10 >= 4. A closed line of four or more points counts as a ring here and is
    // passed over too.
    if (limits.rect && !ring) {
      state_.Check(min.lon <= limits.max.lon + kSlack && max.lon >= limits.min.lon - kSlack &&
                       min.lat <= limits.max.lat + kSlack && max.lat >= limits.min.lat - kSlack,
                   "a walk within %.7f,%.7f - %.7f,%.7f delivered %s '%s' of %d points within %.7f,%.7f - %.7f,%.7f",
                   limits.min.lon, limits.min.lat, limits.max.lon, limits.max.lat, category.bytes, name.bytes, n,
                   min.lon, min.lat, max.lon, max.lat);
    }
    // A point has neither length nor area, so its measure has to be exactly 0.
    if (limits.kind == 'p') state_.Check(n == 1 && value == 0, "a walk of points delivered %d points", n);
    if (limits.kind == 'l') state_.Check(n >= 2, "a walk of lines delivered a line of %d points", n);
    if (limits.kind == 'a') {
      // The smallest closed ring is a triangle with its first point repeated, hence 4. The ends
      // are compared without slack because the closing point is a copy of the first.
      state_.Check(n >= 4 && points[0].lon == points[n - 1].lon && points[0].lat == points[n - 1].lat,
                   "a walk of areas delivered a ring of %d points that is not closed", n);
    }
    // Attributes are read for about half the features, so the walk also has to move on correctly
    // from a feature whose attributes were left alone.
    if (random_.Chance(0.5)) {
      int attributes = 0;
      // The cap ends the loop even if NextAttr never reports the end. Reaching it counts as a
      // failure, so 255 attributes pass and 256 do not.
      for (; attributes < kMaxAttributes; ++attributes) {
        Guarded<kAttrFirstRoom> first;
        Guarded<kAttrNameRoom> key;
        Guarded<kAttrValueRoom> text;
        if (reader.NextAttr(first.bytes, key.bytes, text.bytes) <= 0) break;
        state_.Check(first.Sound() && key.Sound() && text.Sound(), "NextAttr wrote past its 6, 21 or 301 bytes");
      }
      state_.Check(attributes < kMaxAttributes, "a feature delivered %d attributes", attributes);
    }
    ids.push_back(id);
    // Remembered identifiers come back through RecentId, which gives ById and Nearest features to
    // ask about long after this walk, when their file may have been closed.
    state_.Remember(id);
  }
  return ids;
}

void FeatureOps::Walk() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  const Limits limits = SetLimits();
  // Reset follows the limits so that the walk starts under them from its first feature.
  reader.Reset();
  // Between 0 and 299 features. A draw of 0 reads nothing, which is one reason the list may be
  // empty below.
  const std::vector<_XEL_FEATURE_ID> ids = ReadWalk(limits, random_.Below(kMaxWalk));
  // A feature's points by identifier are those the walk gave.
  if (!ids.empty()) {
    const _XEL_FEATURE_ID& id = random_.Pick(ids);
    tagLonLat* points = nullptr;
    state_.Check(reader.FeaturePoints(id, points) > 0, "FeaturePoints of a feature the walk gave failed");
  }
  ClearLimits();
}

void FeatureOps::UndisturbedWalk() {
  // The same walk twice, the second with searches, lookups or a drawing part way.
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  const Limits limits = SetLimits();
  // From 1 to 60, so at least one feature is asked for.
  const std::size_t count = random_.Below(60) + 1;
  reader.Reset();
  const std::vector<_XEL_FEATURE_ID> first = ReadWalk(limits, count);
  reader.Reset();
  // Both ends are possible: with 10 features the break falls after 0 to 10 of them, so the other
  // calls may come before the first feature or after the last.
  const std::size_t part = random_.Below(first.size() + 1);
  std::vector<_XEL_FEATURE_ID> second = ReadWalk(limits, part);
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  // The name may belong to a file that is closed just now, so a search that does not start is no
  // failure here.
  const SearchName& name = random_.Pick(state_.Data().Names());
  char text[kTextRoom];
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  switch (random_.Below(3)) {
    case 0:
      // The search is left unfinished on purpose of the test: its position and the walk's have to
      // be kept apart within the same center.
      if (geo.StartPrefixMatch(name.lead, name.name.c_str(), tagLonLat{-180, -90}, tagLonLat{180, 90}, "", "") == 1) {
        geo.NextPrefixName(text, kTextRoom, position, id);
      }
      break;
    case 1: {
      // The codes and texts of this case are not looked at. What counts is that the calls happen
      // between the two parts of the walk.
      unsigned long codes[kAreaIdRoom];
      state_.Center().GetRoam().GetAdaID(name.name.c_str(), codes, kAreaIdRoom, 1);
      char first[kAttrFirstRoom], key[kAttrNameRoom], value[kAttrValueRoom];
      // Asks for an attribute of the feature the walk stands on. With a part of 0 there is none,
      // and back() of an empty vector is undefined.
      if (!second.empty()) reader.FeatureOneAttr(second.back(), 0, first, key, value);
      break;
    }
    default:
      // Without this the service could answer from the image it has, and the drawing would not
      // read any features.
      state_.Service().SetDirty();
      state_.Service().DrawToDC(state_.Dc(), 0, 0, -1, -1, 0);
      break;
  }
  // Asks for what remains of `count`, not of the first walk's size, so that features too many show
  // up as well. With count 40, a first walk of 25 and a part of 10, this asks for 30 and has to
  // get 15. The part is at most first.size(), which is at most count, so the difference cannot
  // wrap.
  const std::vector<_XEL_FEATURE_ID> rest = ReadWalk(limits, count - part);
  second.insert(second.end(), rest.begin(), rest.end());
  state_.Check(second.size() == first.size(), "a walk gave %zu features, then %zu with other calls part way",
               first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    // The order counts too: the two lists are compared position by position.
    state_.Check(IdsEqual(first[i], second[i]), "feature %zu of a walk changed with other calls part way", i);
  }
  ClearLimits();
}

// Asks about one remembered identifier in several ways. If its file is open the answers have to
// agree with one another; if it is closed each call has to refuse and leave its buffers alone.
void FeatureOps::ById() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  Liveness liveness = Liveness::kUnknown;
  // With an unknown state neither an answer nor a refusal could be called wrong.
  if (!state_.RecentId(id, liveness) || liveness == Liveness::kUnknown) return;
  const bool live = liveness == Liveness::kLive;
  tagLonLat* points = nullptr;
  const int count = reader.FeaturePoints(id, points);
  state_.Check(live ? count > 0 : count == 0, "FeaturePoints of a feature of a %s file gave %d",
               live ? "open" : "closed", count);
  Guarded<kAttrFirstRoom> first;
  Guarded<kAttrNameRoom> key;
  Guarded<kAttrValueRoom> value;
  // From 0 to 7, which may lie beyond the feature's last attribute. So 0 is a valid answer for a
  // live feature as well.
  const int index = static_cast<int>(random_.Below(8));
  const int attr = reader.FeatureOneAttr(id, index, first.bytes, key.bytes, value.bytes);
  state_.Check(attr == 0 || attr == 1, "FeatureOneAttr gave %d", attr);
  state_.Check(live || attr == 0, "a feature of a closed file has attribute %d", index);
  // An answer of 1 needs all three texts ended within their rooms; an answer of 0 must not have
  // changed a single byte, hence Untouched(0).
  state_.Check(attr == 1 ? first.Sound() && key.Sound() && value.Sound()
                          : first.Untouched(0) && key.Untouched(0) && value.Untouched(0),
               "FeatureOneAttr gave %d and wrote past its room or without a result", attr);
  Guarded<kAttrValueRoom> named;
  const int byName = reader.FeatureOneAttr(id, "name", named.bytes, 0);
  // A live feature need not have a name, so 0 is accepted for it too.
  state_.Check(byName == 0 ? named.Untouched(0) : live && byName == 1 && named.Sound(),
               "FeatureOneAttr by name gave %d and wrote past its room or without a result", byName);
  const int same = reader.IsSameFeature(id, id);
  // A dead identifier names nothing, so it is not even the same feature as itself.
  state_.Check(same == (live ? 1 : 0), "IsSameFeature of %08x:%08x (%s, %d points) with itself gave %d",
               id.words[0], id.words[1], live ? "live" : "dead", count, same);
  // From here on `points` is read, which a dead feature does not have.
  if (!live) return;
  // The reversed identifier names the same feature, its points last to first.
  const std::vector<tagLonLat> forward(points, points + count);
  _XEL_FEATURE_ID reversed = id;
  reader.ReverseFeature(reversed);
  state_.Check(reader.IsReverseFeature(reversed) == 1 && reader.IsReverseFeature(id) == 0 &&
                   reader.IsSameFeature(id, reversed) == 1,
               "a reversed identifier is not taken for the same feature turned");
  // The forward points were copied before this call, so the comparison holds even if the reader
  // uses the same array for both answers.
  tagLonLat* back = nullptr;
  state_.Check(reader.FeaturePoints(reversed, back) == count, "the reversed feature has another point count");
  for (int i = 0; i < count; ++i) {
    const tagLonLat& a = forward[static_cast<std::size_t>(i)];
    // With 5 points, forward point 0 is compared with reversed point 4, and point 4 with point 0.
    // Turning a feature does no arithmetic on its points, so they have to be equal without slack.
    const tagLonLat& b = back[count - 1 - i];
    state_.Check(a.lon == b.lon && a.lat == b.lat, "point %d of a reversed feature is not the forward one's", i);
  }
  Guarded<kAttrValueRoom> directed;
  const int oneway = reader.FeatureOneAttr(reversed, "oneway", "oneway", directed.bytes);
  state_.Check(oneway == 1 ? directed.Sound() : oneway == 0 && directed.Untouched(0),
               "FeatureOneAttr by direction gave %d and wrote past its room or without a result", oneway);
  tagLonLat position{0, 0};
  const int located = state_.Center().GetGeocoder().ObjectPosition(id, position);
  state_.Check(located == 1 && state_.InOpenFile(position), "the geocoder cannot place a feature of an open file: %d",
               located);
}

void FeatureOps::Nearest() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  _XEL_FEATURE_ID own{{0, 0, 0, 0}};
  Liveness liveness = Liveness::kUnknown;
  tagLonLat position{0, 0};
  bool onFeature = false;
  // The conditions are taken in order: RecentId fills `own` and `liveness` before the last one
  // reads them. `own` means something further down only if onFeature is set.
  if (random_.Chance(0.5) && state_.RecentId(own, liveness) && liveness == Liveness::kLive) {
    tagLonLat* points = nullptr;
    const int count = reader.FeaturePoints(own, points);
    state_.Check(count > 0, "FeaturePoints of a live feature failed");
    // One of the feature's own vertices, so its distance to the feature is 0 whatever radius is
    // drawn below.
    position = points[random_.Below(static_cast<std::size_t>(count))];
    onFeature = true;
  } else if (state_.AnyOpen()) {
    const MapFileInfo& file = state_.Data().Files()[random_.Pick(state_.Open()).file];
    position = {random_.Real(file.min.lon, file.max.lon), random_.Real(file.min.lat, file.max.lat)};
  } else {
    // With no file open any position will do; the answer still has to keep to its range and room.
    position = {random_.Real(-180, 180), random_.Real(-80, 80)};
  }
  const double metres = random_.LogReal(0.5, 3000.0);
  const int room = static_cast<int>(random_.Between(1, kNearestRoom));
  // One element more than the largest room, so that ids[room] exists even for a room of 64.
  _XEL_FEATURE_ID ids[kNearestRoom + 1];
  const _XEL_FEATURE_ID sentinel{{0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu}};
  std::fill(std::begin(ids), std::end(ids), sentinel);
  const int found = reader.FeatureNearest(position, metres, ids, room);
  state_.Check(found >= 0 && found <= room, "FeatureNearest gave %d for room %d", found, room);
  // The element right behind the room still has to hold the sentinel it was filled with.
  state_.Check(IdsEqual(ids[room], sentinel), "FeatureNearest wrote past the room it was given");
  state_.Check(found > 0 || !onFeature, "FeatureNearest found nothing on a feature's own point");
  bool ownFound = false;
  for (int i = 0; i < found; ++i) {
    state_.CheckLiveId(ids[i], "FeatureNearest");
    for (int j = 0; j < i; ++j) state_.Check(!IdsEqual(ids[i], ids[j]), "FeatureNearest gave a feature twice");
    // IsSameFeature rather than IdsEqual, so that the feature is recognised in either direction.
    if (onFeature && reader.IsSameFeature(ids[i], own) == 1) ownFound = true;
    state_.Remember(ids[i]);
  }
  // At distance 0 the feature is among the nearest, unless as many others are at 0 too.
  if (onFeature && found < room) state_.Check(ownFound, "FeatureNearest left out a feature at distance 0");
  // Both are answered with 0, as if nothing had been found.
  state_.Check(reader.FeatureNearest(position, -1.0, ids, room) == 0 && reader.FeatureNearest(position, metres, ids, 0) == 0,
               "FeatureNearest took a negative distance or no room");
}

void FeatureOps::Scan() {
  Velmor::CMapReader& reader = state_.Center().GetMapReader();
  reader.ScanAllIDs();
  const bool whole = random_.Chance(0.1);
  // For a whole scan the count can't be reached, so the loop ends when NextID gives 0.
  const std::size_t count = whole ? std::numeric_limits<std::size_t>::max() : random_.Below(500);
  std::size_t delivered = 0;
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  while (delivered < count) {
    const int next = reader.NextID(id);
    state_.Check(next == 0 || next == 1, "NextID gave %d", next);
    if (next == 0) break;
    const int number = static_cast<int>(id.words[0] & kFileNumberBits);
    state_.Check(state_.FileOfNumber(number) != SoakState::kNoFile, "a scan delivered a feature of no open file");
    // A sample of about 2 in 100 keeps a whole scan cheap: of 10000 identifiers some 200 get the
    // fuller check.
    if (random_.Chance(0.02)) {
      state_.CheckLiveId(id, "NextID");
      state_.Remember(id);
    }
    ++delivered;
  }
  // A whole scan of the same files delivers as many identifiers every time.
  if (!whole) return;
  std::vector<std::size_t> files;
  for (const OpenFile& open : state_.Open()) files.push_back(open.file);
  // The key is made of file indexes in rising order, so files 2 and 0 opened in either order share
  // one entry. Numbers would not do, since a file opened again gets another one.
  std::sort(files.begin(), files.end());
  const auto known = scanned_.find(files);
  if (known == scanned_.end()) {
    // The first whole scan of a set of files provides the figure that later ones are held to.
    scanned_[files] = delivered;
  } else {
    state_.Check(known->second == delivered, "a whole scan delivered %zu identifiers, before %zu", delivered,
                 known->second);
  }
}

unsigned long FeatureOps::SomeRoot() {
  if (!state_.AnyOpen()) return 0;
  // The file's number goes into the top byte and the root is area 1 of its file: number 3 gives
  // 0x03000001.
  return (static_cast<unsigned long>(random_.Pick(state_.Open()).number) << 24) | 1ul;
}

void FeatureOps::AreaTree() {
  Velmor::CRoam& roam = state_.Center().GetRoam();
  const unsigned long root = roam.RootAda();
  if (!state_.AnyOpen()) {
    state_.Check(root == kNoArea, "RootAda gave %08lx with no file open", root);
    return;
  }
  // Each open file has a root of its own, but RootAda names that of the file at the front of the
  // list. The path below starts from any of them.
  state_.Check(root == ((static_cast<unsigned long>(state_.Open().front().number) << 24) | 1ul),
               "RootAda gave %08lx, not the root of the first open file", root);
  // Down one path of the tree from an open file's root, every answer consistent.
  unsigned long code = SomeRoot();
  const std::size_t file = state_.FileOfNumber(static_cast<int>(code >> 24));
  tagLonLat min{0, 0}, max{0, 0};
  state_.Check(roam.GetAdaBound(code, min, max) == 1, "a root area has no bounds");
  const MapFileInfo& info = state_.Data().Files()[file];
  state_.Check(std::fabs(min.lon - info.min.lon) < kSlack && std::fabs(min.lat - info.min.lat) < kSlack &&
                   std::fabs(max.lon - info.max.lon) < kSlack && std::fabs(max.lat - info.max.lat) < kSlack,
               "the root area of %s is not bounded by the file", info.name.c_str());
  state_.Check(roam.ParentAda(code) == kNoArea, "a root area has a parent");
  // Room for 64 codes and one more, so that children[room] can be looked at for the largest room
  // too.
  std::vector<unsigned long> children(kChildRoom + 1);
  // Goes at most 12 levels down and stops sooner at an area that lists no child.
  for (int depth = 0; depth < 12; ++depth) {
    unsigned long level = 0;
    tagLonLat label{0, 0};
    Guarded<kTextRoom> name;
    state_.Check(roam.GetAdaAttr(code, level, label, name.bytes) == 1 && name.Sound(),
                 "GetAdaAttr of area %08lx failed or wrote past its room", code);
    state_.RememberArea(code);
    // From 0 to 64. With no room nothing may be written, and all the children have to turn up in
    // `left`.
    const auto room = static_cast<unsigned short>(random_.Below(kChildRoom + 1));
    // Filled again on each level: the room changes, and a code from the level above could
    // otherwise stand at children[room].
    std::fill(children.begin(), children.end(), 0xA5A5A5A5ul);
    unsigned short left = 0;
    const int written = roam.ChildrenAda(code, children.data(), room, left);
    state_.Check(written >= 0 && written <= room, "ChildrenAda gave %d for room %u", written, room);
    state_.Check(children[room] == 0xA5A5A5A5ul, "ChildrenAda(%08lx) wrote %08lx past the room of %u (%d written, %u left)",
                 code, children[room], room, written, left);
    const int total = roam.GetChildAdaCount(code);
    // The count does not depend on the room: 70 children with a room of 64 give 64 written and 6
    // left.
    state_.Check(total == written + left, "area %08lx has %d children by count, %d + %u by listing", code, total,
                 written, left);
    if (written == 0) break;
    const unsigned long child = children[random_.Below(static_cast<std::size_t>(written))];
    state_.Check((child >> 24) == (code >> 24), "a child area lies in another file");
    state_.Check(roam.ParentAda(child) == code, "the parent of child %08lx is %08lx, not %08lx", child,
                 roam.ParentAda(child), code);
    unsigned long childLevel = 0;
    // The level has to rise on each step down, though not by exactly one. The call also replaces
    // `label` by the child's, which is the position asked about next.
    state_.Check(roam.GetAdaAttr(child, childLevel, label, name.bytes) == 1 && childLevel > level,
                 "child %08lx is at level %lu below level %lu", child, childLevel, level);
    // The child that holds a position is a child of the area.
    const unsigned long holder = roam.ChildAda(code, label);
    // The answer may be another child than the one drawn, or none, but it may not be an area from
    // elsewhere in the tree.
    state_.Check(holder == kNoArea || roam.ParentAda(holder) == code, "ChildAda gave %08lx, no child of %08lx",
                 holder, code);
    code = child;
  }
  tagLonLat a{random_.Real(info.min.lon, info.max.lon), random_.Real(info.min.lat, info.max.lat)};
  tagLonLat b{random_.Real(info.min.lon, info.max.lon), random_.Real(info.min.lat, info.max.lat)};
  const unsigned long both = roam.RightAda(a, b);
  unsigned long level = 0;
  tagLonLat label{0, 0};
  char name[kTextRoom];
  state_.Check(both == kNoArea || (roam.GetAdaAttr(both, level, label, name) == 1 &&
                                   state_.FileOfNumber(static_cast<int>(both >> 24)) != SoakState::kNoFile),
               "RightAda gave %08lx, no area of an open file", both);
  state_.Check(roam.MatchAda(a, b) == both, "MatchAda and RightAda disagree");
  tagLonLat first{0, 0}, second{0, 0}, openMin{0, 0}, openMax{0, 0};
  roam.Bound(first, second);
  state_.OpenBounds(openMin, openMax);
  state_.Check(std::fabs(first.lon - openMin.lon) < kSlack && std::fabs(first.lat - openMin.lat) < kSlack &&
                   std::fabs(second.lon - openMax.lon) < kSlack && std::fabs(second.lat - openMax.lat) < kSlack,
               "the area object's bounds are not those of the open files");
}

void FeatureOps::AreaByName() {
  if (state_.Data().Areas().empty()) return;
  Velmor::CRoam& roam = state_.Center().GetRoam();
  const AreaName& area = random_.Pick(state_.Data().Areas());
  // Option 0 looks for the whole name, option 1 is used with the beginning of one.
  const int option = random_.Chance(0.8) ? 0 : 1;
  std::string text = area.name;
  // Keeps 1 to all of the name's bytes, so the text is never cut down to nothing.
  if (option == 1 && text.size() > 1) text = text.substr(0, static_cast<std::size_t>(random_.Between(1, static_cast<long>(text.size()))));
  const auto room = static_cast<unsigned short>(random_.Between(1, kAreaIdRoom));
  unsigned long codes[kAreaIdRoom + 1];
  std::fill(std::begin(codes), std::end(codes), 0xA5A5A5A5ul);
  const int found = roam.GetAdaID(text.c_str(), codes, room, option);
  state_.Check(found >= 0 && found <= room, "GetAdaID gave %d for room %u", found, room);
  state_.Check(codes[room] == 0xA5A5A5A5ul, "GetAdaID wrote past the room it was given");
  // Only a whole name from an open file has to be found. With the file closed nothing is expected,
  // since another open file may have an area of that name.
  if (option == 0 && state_.NumberOf(area.file) > 0) {
    state_.Check(found >= 1, "area '%s' was not found while its file is open", area.name.c_str());
  }
  for (int i = 0; i < found; ++i) {
    unsigned long level = 0;
    tagLonLat label{0, 0};
    char name[kTextRoom];
    state_.Check(state_.FileOfNumber(static_cast<int>(codes[i] >> 24)) != SoakState::kNoFile &&
                     roam.GetAdaAttr(codes[i], level, label, name) == 1,
                 "GetAdaID('%s') gave %08lx, no area of an open file", text.c_str(), codes[i]);
    // Supplies Regions and Colours, which draw their areas through RecentArea.
    state_.RememberArea(codes[i]);
  }
}

void FeatureOps::Regions() {
  Velmor::CRoam& roam = state_.Center().GetRoam();
  unsigned long code = 0;
  Liveness liveness = Liveness::kUnknown;
  if (!state_.RecentArea(code, liveness) || liveness == Liveness::kUnknown) return;
  // Starts the run of rings that NextRgn or NextAdaRgn then steps through. It comes before the
  // test for a dead area because that has to give 0 rings.
  const int rings = roam.RetrieveAdaRgn(code);
  if (liveness == Liveness::kDead) {
    unsigned long level = 0;
    tagLonLat label{0, 0}, min{0, 0}, max{0, 0};
    char name[kTextRoom];
    // Each call has its own way to refuse: 0 for rings, attributes and bounds, kNoArea for the
    // parent and -1 for the number of children, where 0 would mean an area without any.
    state_.Check(rings == 0 && roam.GetAdaAttr(code, level, label, name) == 0 &&
                     roam.GetAdaBound(code, min, max) == 0 && roam.ParentAda(code) == kNoArea &&
                     roam.GetChildAdaCount(code) == -1,
                 "area %08lx of a closed file still answers", code);
    return;
  }
  state_.Check(rings >= 1, "area %08lx of an open file has %d rings", code, rings);
  tagLonLat min{0, 0}, max{0, 0};
  state_.Check(roam.GetAdaBound(code, min, max) == 1, "area %08lx has no bounds", code);
  const bool longForm = random_.Chance(0.5);
  // One time in five the reading stops early, after 0 to rings - 1 of them, so a later
  // RetrieveAdaRgn also meets a run that was left unfinished.
  const int read = random_.Chance(0.8) ? rings : static_cast<int>(random_.Below(static_cast<std::size_t>(rings)));
  for (int ring = 0; ring < read; ++ring) {
    tagLonLat* points = nullptr;
    unsigned long level = 0;
    tagLonLat label{0, 0};
    Guarded<kTextRoom> name;
    const long count = longForm ? static_cast<long>(roam.NextRgn(level, label, name.bytes, points))
                                : roam.NextAdaRgn(points);
    state_.Check(count >= 4 && points != nullptr, "ring %d of %d of area %08lx has %ld points", ring, rings, code, count);
    if (longForm) state_.Check(name.Sound(), "NextRgn wrote past its 256 bytes");
    state_.Check(points[0].lon == points[count - 1].lon && points[0].lat == points[count - 1].lat,
                 "ring %d of area %08lx is not closed", ring, code);
    // Looks at 50 points at most: a ring of 4 has each one checked, a ring of 1000 each 21st,
    // which makes 48.
    for (long p = 0; p < count; p += 1 + count / 50) {
      state_.Check(points[p].lon >= min.lon - kSlack && points[p].lon <= max.lon + kSlack &&
                       points[p].lat >= min.lat - kSlack && points[p].lat <= max.lat + kSlack,
                   "a ring of area %08lx leaves its bounds", code);
    }
  }
  // The end can be tested only once each ring has been read; after an early stop there are rings
  // left to deliver.
  if (read == rings) {
    tagLonLat* points = nullptr;
    state_.Check(roam.NextAdaRgn(points) == 0, "area %08lx gave more rings than %d", code, rings);
  }
}

void FeatureOps::Colours() {
  Velmor::CRoam& roam = state_.Center().GetRoam();
  unsigned long code = 0;
  Liveness liveness = Liveness::kUnknown;
  if (!state_.RecentArea(code, liveness) || liveness == Liveness::kUnknown) return;
  // Either a value of 24 bits or, one time in five, one with all 32 bits set, which lies outside
  // that range.
  const unsigned long colour = random_.Chance(0.2) ? 0xFFFFFFFFul : static_cast<unsigned long>(random_.Below(0x1000000));
  const int set = roam.SetAdaColor(code, colour);
  state_.Check(set == (liveness == Liveness::kLive ? 1 : 0), "SetAdaColor of area %08lx of a %s file gave %d",
               code, liveness == Liveness::kLive ? "open" : "closed", set);
  // A new colour is no change of view, so the service has to be told before it draws again.
  state_.Service().SetDirty();
  if (random_.Chance(0.1)) {
    state_.Check(roam.OpenColorFile(state_.Data().ConfigFile().c_str(), 1) == -1,
                 "a configuration without colours was taken for a colour file");
  }
}

}  // namespace QxSoak
