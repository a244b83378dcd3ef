// Searches through the geocoder, each result checked: within its scope and an open file,
// its identifier naming a feature, its text within the room it was given, each object once.
#include "SearchOps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

namespace QxSoak {
namespace {

// Drives the geocoder with searches picked at random and holds its answers against the names,
// crossings and house numbers known from the data. An operation picks a known entry, builds a
// scope around it and starts a sequence, then reads it with the matching Next call. A result is
// demanded only when the entry's file is open and the scope covers it; otherwise finding nothing
// is accepted too. The geocoder is shared and holds the state of the running sequence, so a Start,
// its Next calls and a closing StopDoing or Clear must keep their order. Several operations break
// into a sequence on purpose to see whether it ends or survives as it must.
constexpr int kTextRoom = 256;
// Bytes past the room a call is given, which it must leave alone.
constexpr int kGuardBytes = 16;
// Not zero, so that a terminator found in the room can only have been written by the call under
// test.
constexpr unsigned char kGuard = 0x5A;
constexpr std::size_t kMaxRead = 40;
// Crossings() compares a read up to this limit with the number listed, which can agree only for
// streets with at most this many crossings.
constexpr std::size_t kMaxCrossings = 400;
// In degrees, about 11 centimetres of latitude: it absorbs rounding at the edge of a scope.
constexpr double kSlack = 1e-6;
// The leading characters that TypeNames() expects to be accepted; 'x' must stay out of this list,
// as it serves as the unknown one.
constexpr const char* kLeads = "spona*";
constexpr const char* kNoFilter = "";
constexpr int kLongText = 1100;  // past the longest search word the geocoder looks for

// A text buffer with guard bytes behind the room it hands out.
struct Guarded {
  char bytes[kTextRoom + kGuardBytes];
  int room = kTextRoom;
  // Must be called before each call under test. The whole array is filled, not only its tail, so
  // text left by the call before cannot pass for a new result.
  void Arm(int size) {
    room = size;
    std::memset(bytes, kGuard, sizeof bytes);
  }
  // The text ends within the room and nothing behind the room was written.
  bool Sound() const {
    if (std::memchr(bytes, '\0', static_cast<std::size_t>(room)) == nullptr) return false;
    // Starts at the room handed out and not at kTextRoom: with a room of 10, bytes 10 to 271 must
    // all still hold the guard value.
    for (std::size_t i = static_cast<std::size_t>(room); i < sizeof bytes; ++i) {
      if (static_cast<unsigned char>(bytes[i]) != kGuard) return false;
    }
    return true;
  }
};

bool IdIsZero(const _XEL_FEATURE_ID& id) {
  return id.words[0] == 0 && id.words[1] == 0 && id.words[2] == 0 && id.words[3] == 0;
}

// A plain comparison of ranges: min must not exceed max on either axis, and a box across the 180th
// meridian cannot be expressed.
bool Inside(const tagLonLat& p, const tagLonLat& min, const tagLonLat& max) {
  return p.lon >= min.lon - kSlack && p.lon <= max.lon + kSlack && p.lat >= min.lat - kSlack &&
         p.lat <= max.lat + kSlack;
}

// An ASCII letter or digit: such a text is a search word whatever else it holds (other
// bytes may be marks, or broken characters that folding drops).
bool HasWordCharacter(const std::string& text) {
  // Taken as unsigned, since a negative char handed to isalnum is undefined behaviour; bytes from
  // 0x80 up are skipped, so the answer does not hang on the locale.
  for (unsigned char c : text) {
    if (c < 0x80 && std::isalnum(c) != 0) return true;
  }
  return false;
}

}  // namespace

// Text for failure messages only. A polygon is given by its bounding box, not by its points.
std::string SearchOps::Describe(const Scope& scope) {
  char text[160];
  if (scope.form == Scope::Form::kArea) {
    std::snprintf(text, sizeof text, "area %08lx", scope.area);
  } else {
    std::snprintf(text, sizeof text, "%s %.7f,%.7f - %.7f,%.7f",
                  scope.form == Scope::Form::kRect ? "rectangle" : "polygon around", scope.min.lon, scope.min.lat,
                  scope.max.lon, scope.max.lat);
  }
  return text;
}

SearchOps::SearchOps(SoakState& state) : state_(state), random_(state.Random()) {}

// Kinds 1 and 2 both run a sequence, which doubles its share, and kinds from 7 up split evenly
// between bad arguments and interleaved sequences.
void SearchOps::Run(std::size_t kind) {
  switch (kind) {
    case 0: Lookup(); break;
    case 1:
    case 2: Sequence(); break;
    case 3: Undisturbed(); break;
    case 4: Crossings(); break;
    case 5: HouseNumbers(); break;
    case 6: TypeNames(); break;
    default:
      if (random_.Chance(0.5)) {
        BadArguments();
      } else {
        Interleaved();
      }
      break;
  }
}

// Builds a scope in the form the geocoder will be given, together with the min and max its results
// are checked against. The small box and the triangle clear `world`, since the name may lie
// outside them; the other choices keep it, and callers then insist on a result if the file is
// open. The weights out of 20 are 11 for the globe, 3 for the file's bounds and 2 each for area,
// box and polygon.
SearchOps::Scope SearchOps::SomeScope(const SearchName& name) {
  Scope scope;
  const MapFileInfo& file = state_.Data().Files()[name.file];
  const int number = state_.NumberOf(name.file);
  const std::size_t pick = random_.Below(20);
  // Only the corners passed to the geocoder are swapped; min and max stay in order, as Inside()
  // needs them.
  if (pick < 11) {
    // The globe, its corners in either order.
    if (random_.Chance(0.5)) std::swap(scope.first, scope.second);
  } else if (pick < 14) {
    scope.first = file.min;
    scope.second = file.max;
    scope.min = file.min;
    scope.max = file.max;
  } else if (pick < 16 && number > 0) {
    scope.form = Scope::Form::kArea;
    // The file's number goes above the low 24 bits: file 3 gives 03000001.
    scope.area = (static_cast<unsigned long>(number) << 24) | 1ul;  // the file's root area
    scope.min = file.min;
    scope.max = file.max;
  } else if (pick < 18) {
    // A small box somewhere in the file: whatever it holds.
    const double lon = random_.Real(file.min.lon, file.max.lon);
    const double lat = random_.Real(file.min.lat, file.max.lat);
    const double d = random_.LogReal(1e-4, 0.5);
    // Clamped because a corner off the globe might be refused; near an edge the box just becomes
    // narrower.
    scope.first = {std::max(-180.0, lon - d), std::max(-90.0, lat - d)};
    scope.second = {std::min(180.0, lon + d), std::min(90.0, lat + d)};
    scope.min = scope.first;
    scope.max = scope.second;
    scope.world = false;
  } else {
    // A polygon: the file's bounds, a little larger, or a triangle in the file.
    scope.form = Scope::Form::kPolygon;
    // Widened by a thousandth of a degree so that a name on the file's very edge lies inside the
    // ring and not on its line, except where the globe ends.
    if (random_.Chance(0.5)) {
      // A polygon's points lie on the globe too.
      const double d = 0.001;
      const double west = std::max(-180.0, file.min.lon - d), east = std::min(180.0, file.max.lon + d);
      const double south = std::max(-90.0, file.min.lat - d), north = std::min(90.0, file.max.lat + d);
      scope.ring = {{west, south}, {east, south}, {east, north}, {west, north}};
    } else {
      const double lon = random_.Real(file.min.lon, file.max.lon);
      const double lat = random_.Real(file.min.lat, file.max.lat);
      const double d = random_.LogReal(1e-3, 0.2);
      const double west = std::max(-180.0, lon - d), east = std::min(180.0, lon + d);
      // Two corners at the south and the tip at the north, each held to the globe.
      scope.ring = {{west, std::max(-90.0, lat - d)}, {east, std::max(-90.0, lat - d)}, {lon, std::min(90.0, lat + d)}};
      scope.world = false;
    }
    // The bounding box of the ring. Results are tested against this box, so one beside the
    // triangle but within its box is not reported.
    scope.min = scope.max = scope.ring.front();
    for (const tagLonLat& p : scope.ring) {
      scope.min = {std::min(scope.min.lon, p.lon), std::min(scope.min.lat, p.lat)};
      scope.max = {std::max(scope.max.lon, p.lon), std::max(scope.max.lat, p.lat)};
    }
  }
  return scope;
}

// Gives the text to search for. `whole` is true only when the name is returned untouched, which is
// the one case where a caller may demand a hit. A name of one byte is returned whole as well, as
// it is too short to cut or to misspell.
std::string SearchOps::SomeText(const std::string& name, bool& whole) {
  whole = false;
  const std::size_t pick = random_.Below(10);
  if (pick < 4 || name.size() < 2) {
    whole = true;
    return name;
  }
  // Cut by bytes, so the text may end inside a character of several bytes or hold nothing but
  // marks.
  if (pick < 7) return name.substr(0, static_cast<std::size_t>(random_.Between(1, static_cast<long>(name.size()))));
  // One or two typos: a letter changed, added, dropped or two letters swapped.
  std::string text = name;
  const long typos = random_.Between(1, 2);
  // The size is tested before each typo because dropping a letter may leave a single byte, and
  // Below() would then be asked for a number below 0.
  for (long t = 0; t < typos && text.size() > 1; ++t) {
    // Stops one short of the last byte so that the swap has a right neighbour. With "Main",
    // position 1 and the letter x, the four cases give "Mxin", "Mxain", "Min" and "Mian".
    const std::size_t at = random_.Below(text.size() - 1);
    const char letter = static_cast<char>('a' + random_.Below(26));
    switch (random_.Below(4)) {
      case 0: text[at] = letter; break;
      case 1: text.insert(text.begin() + static_cast<long>(at), letter); break;
      case 2: text.erase(at, 1); break;
      default: std::swap(text[at], text[at + 1]); break;
    }
  }
  return text;
}

// Picks the overload that fits the mode and the form of the scope. Callers take 1 as a sequence
// with results, 0 as nothing found and -1 as a bad argument. The sequence must then be read
// through Next() with the same mode.
int SearchOps::Start(Mode mode, char lead, const std::string& text, const Scope& scope) {
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  // The geocoder takes rings through pointers to non-const, hence the cast. They point into
  // `scope` itself, and for the other two forms the ring is not passed on.
  tagLonLat* rings[] = {const_cast<tagLonLat*>(scope.ring.data())};
  int counts[] = {static_cast<int>(scope.ring.size())};
  const char* t = text.c_str();
  switch (mode) {
    case Mode::kFuzzy:
      if (scope.form == Scope::Form::kArea) return geo.StartFuzzySearch(lead, t, scope.area, kNoFilter, kNoFilter);
      if (scope.form == Scope::Form::kRect) {
        return geo.StartFuzzySearch(lead, t, scope.first, scope.second, kNoFilter, kNoFilter);
      }
      return geo.StartFuzzySearch(lead, t, rings, counts, 1, kNoFilter);
    case Mode::kPrefix:
      if (scope.form == Scope::Form::kArea) return geo.StartPrefixMatch(lead, t, scope.area, kNoFilter, kNoFilter);
      if (scope.form == Scope::Form::kRect) {
        return geo.StartPrefixMatch(lead, t, scope.first, scope.second, kNoFilter, kNoFilter);
      }
      return geo.StartPrefixMatch(lead, t, rings, counts, 1, kNoFilter);
    case Mode::kList:
      // The text of a listing is its category list.
      if (scope.form == Scope::Form::kArea) return geo.StartListObject(lead, t, scope.area, kNoFilter);
      if (scope.form == Scope::Form::kRect) return geo.StartListObject(lead, t, scope.first, scope.second, kNoFilter);
      return geo.StartListObject(lead, t, rings, counts, 1);
  }
  return -1;
}

// The mode has to be that of the sequence started last: another kind's Next is expected to report
// an end, as Interleaved() checks.
int SearchOps::Next(Mode mode, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) {
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  switch (mode) {
    case Mode::kFuzzy: return geo.NextFuzzyName(buffer, size, position, id);
    case Mode::kPrefix: return geo.NextPrefixName(buffer, size, position, id);
    case Mode::kList: return geo.NextListObject(buffer, size, position, id);
  }
  return -1;
}

// The checks shared by each kind of result. With `idMayBeZero` a zero identifier ends the checks
// after the position, as there is no feature to look up. Others must name a live feature and are
// remembered for later use.
void SearchOps::CheckFound(const tagLonLat& position, const _XEL_FEATURE_ID& id, const Scope& scope,
                           const char* what, bool idMayBeZero) {
  state_.Check(Inside(position, scope.min, scope.max),
               "%s: %.7f,%.7f lies outside the scope %.7f,%.7f - %.7f,%.7f", what, position.lon,
               position.lat, scope.min.lon, scope.min.lat, scope.max.lon, scope.max.lat);
  state_.Check(state_.InOpenFile(position), "%s: %.7f,%.7f lies in no open file", what, position.lon,
               position.lat);
  if (idMayBeZero && IdIsZero(id)) return;
  state_.CheckLiveId(id, what);
  state_.Remember(id);
}

// Takes up to `count` results from the running sequence and checks each one. Fewer come back when
// the sequence ends first. `fullBuffer` gives each call the whole room, which Undisturbed() needs
// since it compares names that must not be cut.
std::vector<SearchOps::Hit> SearchOps::Read(Mode mode, const Scope& scope, std::size_t count,
                                            bool fullBuffer) {
  std::vector<Hit> hits;
  std::set<std::tuple<std::uint32_t, std::uint32_t, double, double, std::string>> seen;
  Guarded buffer;
  for (std::size_t i = 0; i < count; ++i) {
    // The smallest room is 2 bytes, one character and its terminator; a room of 1 is a bad
    // argument and is tried in BadArguments().
    const int size = fullBuffer || random_.Chance(0.7) ? kTextRoom : static_cast<int>(random_.Between(2, kTextRoom));
    buffer.Arm(size);
    tagLonLat position{0, 0};
    _XEL_FEATURE_ID id{{0, 0, 0, 0}};
    const int result = Next(mode, buffer.bytes, size, position, id);
    state_.Check(result == 0 || result == 1, "a search's Next gave %d", result);
    // The end must hold: asking once more has to give 0 again instead of starting over.
    if (result == 0) {
      buffer.Arm(kTextRoom);
      state_.Check(Next(mode, buffer.bytes, kTextRoom, position, id) == 0,
                   "a search went on after its end");
      break;
    }
    state_.Check(buffer.Sound(), "a search's Next wrote past the room of %d bytes", size);
    // A name is cut at a character's boundary: a room of a few bytes may hold none of it.
    state_.Check(buffer.bytes[0] != '\0' || size < 5, "a search delivered an empty name");
    CheckFound(position, id, scope, "a search result", true);
    // The name joins the key only when it was read with the full room, since a shorter room may
    // have cut it. Two objects at one place with different names thus count as different.
    const std::string name = size == kTextRoom ? std::string(buffer.bytes) : std::string();
    state_.Check(seen.insert({id.words[0], id.words[1], position.lon, position.lat, name}).second,
                 "a search delivered '%s' at %.7f,%.7f twice", buffer.bytes, position.lon, position.lat);
    hits.push_back({buffer.bytes, position, id});
  }
  return hits;
}

// A single lookup without a sequence, followed by the way back from the identifier to a position.
void SearchOps::Lookup() {
  const SearchName& name = random_.Pick(state_.Data().Names());
  const Scope scope = SomeScope(name);
  const char lead = random_.Chance(0.8) ? name.lead : '*';
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  tagLonLat* rings[] = {const_cast<tagLonLat*>(scope.ring.data())};
  int counts[] = {static_cast<int>(scope.ring.size())};
  int found = 0;
  if (scope.form == Scope::Form::kArea) {
    found = geo.ObjectPosition(lead, name.name.c_str(), scope.area, kNoFilter, position, id, kNoFilter);
  } else if (scope.form == Scope::Form::kRect) {
    found = geo.ObjectPosition(lead, name.name.c_str(), scope.first, scope.second, kNoFilter, position, id, kNoFilter);
  } else {
    found = geo.ObjectPosition(lead, name.name.c_str(), rings, counts, 1, kNoFilter, position, id);
  }
  // The lead does not enter into this: the name must be found under its own lead and under '*'
  // alike.
  const bool mustFind = scope.world && state_.NumberOf(name.file) > 0;
  state_.Check(found == 1 || (found == 0 && !mustFind),
               "ObjectPosition('%c', '%s') in %s gave %d while its file %s is open", lead, name.name.c_str(),
               Describe(scope).c_str(), found, state_.Data().Files()[name.file].name.c_str());
  if (found != 1) return;
  CheckFound(position, id, scope, "ObjectPosition", true);
  if (IdIsZero(id)) return;
  tagLonLat again{0, 0};
  // The second position need not equal the first; it only has to lie in an open file.
  const int byId = geo.ObjectPosition(id, again);
  state_.Check(byId == 1 && state_.InOpenFile(again),
               "ObjectPosition of the identifier ObjectPosition gave: %d", byId);
}

// The common case: one search of a random mode, 4 in 10 fuzzy, 4 in 10 by prefix and 2 in 10 a
// listing, read part way or to its end and then, half the time, broken off.
void SearchOps::Sequence() {
  const SearchName& name = random_.Pick(state_.Data().Names());
  const Scope scope = SomeScope(name);
  const std::size_t pick = random_.Below(10);
  const Mode mode = pick < 4 ? Mode::kFuzzy : pick < 8 ? Mode::kPrefix : Mode::kList;
  const char lead = random_.Chance(0.8) ? name.lead : '*';
  bool whole = false;
  std::string text;
  if (mode == Mode::kList) {
    // Every object of the type, or those of a few categories.
    const std::vector<std::string>& categories = state_.Data().Categories();
    if (random_.Chance(0.5) && !categories.empty()) text = random_.Pick(categories);
  } else {
    text = SomeText(name.name, whole);
  }
  const int started = Start(mode, lead, text, scope);
  state_.Check(started >= -1 && started <= 1, "a search's Start gave %d", started);
  // Only an untouched name in a covering scope must be found. A shortened or misspelt one may
  // match nothing.
  if (mode != Mode::kList && whole && scope.world && state_.NumberOf(name.file) > 0) {
    state_.Check(started == 1, "%s search for '%s' ('%c') found nothing while its file is open",
                 mode == Mode::kFuzzy ? "a fuzzy" : "a prefix", text.c_str(), lead);
  }
  // Cut or misspelt text may consist of marks alone, for which -1 is right. One ASCII letter or
  // digit rules that answer out.
  if (mode != Mode::kList && HasWordCharacter(text)) {
    state_.Check(started != -1, "a search for '%s' was taken for a bad argument", text.c_str());
  }
  // Read whatever Start gave, so that Next is also called after a search that found nothing or was
  // refused.
  Read(mode, scope, random_.Below(kMaxRead + 1), false);
  // Stopped or cleared part way: the sequence ends there.
  const std::size_t after = random_.Below(4);
  if (after == 0) {
    state_.Center().GetGeocoder().StopDoing();
  } else if (after == 1) {
    state_.Center().GetGeocoder().Clear();
  } else {
    return;
  }
  char buffer[kTextRoom];
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  state_.Check(Next(mode, buffer, kTextRoom, position, id) == 0, "a search went on after %s",
               after == 0 ? "StopDoing" : "Clear");
}

void SearchOps::Undisturbed() {
  // The same search twice, the second time with lookups, a walk or a drawing part way:
  // the results are the same.
  const SearchName& name = random_.Pick(state_.Data().Names());
  Scope scope = SomeScope(name);
  const Mode mode = random_.Chance(0.5) ? Mode::kFuzzy : Mode::kPrefix;
  bool whole = false;
  const std::string text = SomeText(name.name, whole);
  const std::size_t count = static_cast<std::size_t>(random_.Between(2, 30));
  // A misspelt name or a closed file may give nothing, and then there is nothing to compare.
  if (Start(mode, name.lead, text, scope) != 1) return;
  const std::vector<Hit> first = Read(mode, scope, count, true);
  state_.Check(Start(mode, name.lead, text, scope) == 1, "the same search started a second time found nothing");
  // At most as many as the first pass delivered, so the interruption comes before the end has been
  // reported. It also keeps `count - part` below from wrapping under zero. With a count of 30 and
  // 12 results, a part of 5 leaves up to 25 to ask for, of which 7 must come.
  const std::size_t part = random_.Below(first.size() + 1);
  std::vector<Hit> second = Read(mode, scope, part, true);
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  const SearchName& other = random_.Pick(state_.Data().Names());
  switch (random_.Below(4)) {
    case 0:
      geo.ObjectPosition(other.lead, other.name.c_str(), tagLonLat{-180, -90}, tagLonLat{180, 90},
                         kNoFilter, position, id, kNoFilter);
      // The identifier stays zero when the lookup found nothing, so the second lookup is made only
      // with one that was filled in.
      if (!IdIsZero(id)) geo.ObjectPosition(id, position);
      break;
    case 1:
      if (!state_.Data().Numbers().empty()) {
        const HouseNumber& number = random_.Pick(state_.Data().Numbers());
        geo.StreetNumPosition(number.street.c_str(), tagLonLat{-180, -90}, tagLonLat{180, 90}, nullptr,
                              number.number, position, kNoFilter);
      }
      break;
    case 2: {
      Velmor::CMapReader& reader = state_.Center().GetMapReader();
      // The limit is set before Reset so that the walk starts under it; five features are enough
      // to move the reader.
      reader.RectLimit(scope.min, scope.max);
      reader.Reset();
      char t1[kTextRoom], t2[kTextRoom], t3[kTextRoom];
      tagLonLat* points = nullptr;
      for (int i = 0; i < 5 && reader.NextFeature(t1, t2, t3, id, points) > 0; ++i) {
      }
      break;
    }
    default:
      state_.Service().SetDirty();
      state_.Service().DrawToDC(state_.Dc(), 0, 0, -1, -1, 0);
      break;
  }
  const std::vector<Hit> rest = Read(mode, scope, count - part, true);
  second.insert(second.end(), rest.begin(), rest.end());
  state_.Check(second.size() == first.size(), "a search gave %zu results, then %zu with a lookup part way",
               first.size(), second.size());
  // Names and coordinates are compared exactly and in order: the same search over the same files
  // has no reason to differ even in the last bit.
  for (std::size_t i = 0; i < first.size(); ++i) {
    state_.Check(first[i].name == second[i].name && first[i].position.lon == second[i].position.lon &&
                     first[i].position.lat == second[i].position.lat,
                 "result %zu of a search was '%s', then '%s' with a lookup part way", i,
                 first[i].name.c_str(), second[i].name.c_str());
  }
}

// Finds one crossing of two streets known to meet, then lists all crossings of the first street
// and counts them through NextCross.
void SearchOps::Crossings() {
  if (state_.Data().Crossings().empty()) return;
  const CrossingPair& pair = random_.Pick(state_.Data().Crossings());
  // SomeScope() uses only the file of this entry; the name and lead merely fill the structure.
  const Scope scope = SomeScope({'s', pair.street, pair.file});
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  tagLonLat* rings[] = {const_cast<tagLonLat*>(scope.ring.data())};
  int counts[] = {static_cast<int>(scope.ring.size())};
  const bool mustFind = scope.world && state_.NumberOf(pair.file) > 0;
  tagLonLat position{0, 0};
  int found = 0;
  const char* street = pair.street.c_str();
  const char* other = pair.other.c_str();
  if (scope.form == Scope::Form::kArea) {
    found = geo.CrossPosition(street, scope.area, other, kNoFilter, position, kNoFilter);
  } else if (scope.form == Scope::Form::kRect) {
    found = geo.CrossPosition(street, scope.first, scope.second, other, kNoFilter, position, kNoFilter);
  } else {
    found = geo.CrossPosition(street, rings, counts, 1, other, kNoFilter, position);
  }
  state_.Check(found == 1 || (found == 0 && !mustFind), "CrossPosition('%s', '%s') gave %d", street,
               other, found);
  // The scope chooses the streets; where they meet may lie beyond it.
  Scope anywhere;
  // Crossings come without an identifier. A zero one makes CheckFound() stop after the position.
  if (found == 1) CheckFound(position, _XEL_FEATURE_ID{{0, 0, 0, 0}}, anywhere, "CrossPosition", true);

  int listed = 0;
  if (scope.form == Scope::Form::kArea) {
    listed = geo.ListCross(street, scope.area, kNoFilter, kNoFilter);
  } else if (scope.form == Scope::Form::kRect) {
    listed = geo.ListCross(street, scope.first, scope.second, kNoFilter, kNoFilter);
  } else {
    listed = geo.ListCross(street, rings, counts, 1, kNoFilter);
  }
  state_.Check(listed >= 0 && (listed >= 1 || !mustFind), "ListCross('%s') gave %d", street, listed);
  // Mostly read to the end, so that the count can be compared; otherwise at most four are read and
  // the sequence is left unfinished.
  const std::size_t read = random_.Chance(0.7) ? kMaxCrossings : random_.Below(5);
  std::set<std::string> names;
  Guarded buffer;
  std::size_t delivered = 0;
  for (; delivered < read; ++delivered) {
    const int size = random_.Chance(0.8) ? kTextRoom : static_cast<int>(random_.Between(2, kTextRoom));
    buffer.Arm(size);
    const int next = geo.NextCross(buffer.bytes, size, position);
    state_.Check(next == 0 || next == 1, "NextCross gave %d", next);
    if (next == 0) break;
    state_.Check(buffer.Sound() && (buffer.bytes[0] != '\0' || size < 5), "NextCross wrote past its room or no name");
    CheckFound(position, _XEL_FEATURE_ID{{0, 0, 0, 0}}, anywhere, "NextCross", true);
    // Two different names cut to a few bytes may look the same, so only those read with the full
    // room are compared.
    if (size == kTextRoom) {
      state_.Check(names.insert(buffer.bytes).second, "NextCross delivered '%s' twice", buffer.bytes);
    }
  }
  // The call that reports the end is not counted: with 7 listed, the eighth call gives 0 and
  // `delivered` stays at 7.
  if (read == kMaxCrossings) {
    state_.Check(static_cast<int>(delivered) == listed, "ListCross listed %d, NextCross delivered %zu",
                 listed, delivered);
  }
}

// Looks up a known house number or one near it, then lists the number ranges of the street and
// checks the count.
void SearchOps::HouseNumbers() {
  if (state_.Data().Numbers().empty()) return;
  const HouseNumber& number = random_.Pick(state_.Data().Numbers());
  const Scope scope = SomeScope({'s', number.street, number.file});
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  tagLonLat* rings[] = {const_cast<tagLonLat*>(scope.ring.data())};
  int counts[] = {static_cast<int>(scope.ring.size())};
  const bool itself = random_.Chance(0.6);
  // Up to six away on either side, so house 4 may become anything from -2 to 10. Values of zero or
  // less lead to the bad argument below.
  const int value = itself ? number.number : number.number + static_cast<int>(random_.Between(-6, 6));
  // The written form belongs to the exact number, so a neighbour is looked up by its value alone.
  const char* written = itself && !number.written.empty() ? number.written.c_str() : nullptr;
  const char* street = number.street.c_str();
  tagLonLat position{0, 0};
  int found = 0;
  if (scope.form == Scope::Form::kArea) {
    found = geo.StreetNumPosition(street, scope.area, written, value, position, kNoFilter);
  } else if (scope.form == Scope::Form::kRect) {
    found = geo.StreetNumPosition(street, scope.first, scope.second, written, value, position, kNoFilter);
  } else {
    found = geo.StreetNumPosition(street, rings, counts, 1, written, value, position);
  }
  if (value <= 0 && written == nullptr) {
    state_.Check(found == -1, "StreetNumPosition('%s', %d) without a number gave %d", street, value, found);
    return;
  }
  const bool mustFind = itself && scope.world && state_.NumberOf(number.file) > 0;
  // Here 0, 1 and 2 are all valid answers; the exact number of an open file in a covering scope
  // must give 1, as checked next.
  state_.Check(found >= 0 && found <= 2 && (found >= 1 || !mustFind),
               "StreetNumPosition('%s', %d) gave %d", street, value, found);
  if (mustFind) state_.Check(found == 1, "house number %d of '%s' was not found at its address point", value, street);
  // The scope chooses the streets; their houses may lie beyond it.
  if (found > 0) {
    state_.Check(state_.InOpenFile(position), "house number %d of '%s' lies in no open file", value, street);
  }

  int listed = 0;
  if (scope.form == Scope::Form::kArea) {
    listed = geo.ListStreetNumRange(street, scope.area, kNoFilter, kNoFilter);
  } else if (scope.form == Scope::Form::kRect) {
    listed = geo.ListStreetNumRange(street, scope.first, scope.second, kNoFilter, kNoFilter);
  } else {
    listed = geo.ListStreetNumRange(street, rings, counts, 1, kNoFilter);
  }
  state_.Check(listed >= 0 && (listed >= 1 || !(scope.world && state_.NumberOf(number.file) > 0)),
               "ListStreetNumRange('%s') gave %d", street, listed);
  unsigned long first = 0, last = 0, parity = 0, segment = 0;
  int delivered = 0;
  // One call more than listed is allowed. With 3 listed, a fourth range would make `delivered` 4
  // and fail the comparison below, and the loop still ends if the sequence never does.
  while (delivered <= listed && geo.NextStreetNumRange(first, last, parity, segment) > 0) {
    state_.Check(parity <= 2, "a house number range of '%s' has the parity %lu", street, parity);
    ++delivered;
    if (random_.Chance(0.05)) {
      geo.StopDoing();
      state_.Check(geo.NextStreetNumRange(first, last, parity, segment) == 0,
                   "house number ranges went on after StopDoing");
      // Broken off on purpose, so the count can no longer match and must not be compared.
      return;
    }
  }
  state_.Check(delivered == listed, "ListStreetNumRange listed %d, NextStreetNumRange delivered %d",
               listed, delivered);
}

// Lists the type names of a lead, then half the time limits a listing to one of them.
void SearchOps::TypeNames() {
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  const char lead = random_.Chance(0.9) ? kLeads[random_.Below(std::strlen(kLeads))] : 'x';
  const int count = geo.GetTypeName(lead);
  if (lead == 'x') {
    state_.Check(count == -1, "GetTypeName('x') gave %d", count);
    return;
  }
  state_.Check(count >= 0, "GetTypeName('%c') gave %d", lead, count);
  std::vector<std::string> names;
  Guarded buffer;
  // Runs one step past the last name to see that the list ends exactly at `count`.
  for (int i = 0; i <= count; ++i) {
    buffer.Arm(kTextRoom);
    const int next = geo.NextTypeName(buffer.bytes, kTextRoom);
    if (i == count) {
      state_.Check(next == 0, "NextTypeName went past the %d names of '%c'", count, lead);
      break;
    }
    state_.Check(next == 1 && buffer.Sound() && buffer.bytes[0] != '\0',
                 "type name %d of %d of '%c' gave %d", i, count, lead, next);
    names.push_back(buffer.bytes);
  }
  if (names.empty() || random_.Chance(0.5)) return;
  // Searches limited to a few categories find only those, until Clear drops the limit.
  const std::string include = random_.Pick(names);
  // The name comes from the list just read, so it must select at least one type.
  const int selected = geo.SetType(include.c_str(), nullptr, nullptr, lead, nullptr);
  state_.Check(selected >= 1 && selected <= count, "SetType('%s') selected %d of %d", include.c_str(),
               selected, count);
  const SearchName& name = random_.Pick(state_.Data().Names());
  Scope scope = SomeScope(name);
  // The listing is given a concrete lead in place of '*', and an empty category list, so that only
  // SetType narrows it.
  if (Start(Mode::kList, lead == '*' ? name.lead : lead, "", scope) == 1) {
    Read(Mode::kList, scope, random_.Below(kMaxRead), false);
  }
  // Needed whether or not the listing found something: a limit left standing would make later
  // searches miss names they are expected to find.
  geo.Clear();
}

// Tries one of eight odd arguments. Most must be refused with -1; an overlong word is valid and
// must simply find nothing.
void SearchOps::BadArguments() {
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  const SearchName& name = random_.Pick(state_.Data().Names());
  const tagLonLat world0{-180, -90}, world1{180, 90};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  char buffer[kTextRoom];
  switch (random_.Below(8)) {
    case 0:
      state_.Check(geo.StartFuzzySearch(name.lead, "", world0, world1, kNoFilter, kNoFilter) == -1,
                   "an empty search word was not a bad argument");
      break;
    case 1:
      state_.Check(geo.StartPrefixMatch(name.lead, "-- !! ..", world0, world1, kNoFilter, kNoFilter) == -1,
                   "a search word of marks only was not a bad argument");
      break;
    case 2:
      state_.Check(geo.StartFuzzySearch('x', name.name.c_str(), world0, world1, kNoFilter, kNoFilter) == -1,
                   "an unknown leading character was not a bad argument");
      break;
    case 3:
      // Comparisons with a NaN are false, so a range test written to catch values outside would
      // let it through.
      state_.Check(geo.StartPrefixMatch(name.lead, name.name.c_str(), tagLonLat{nan, 0}, world1, kNoFilter,
                                        kNoFilter) == -1,
                   "a corner that is not a number was not a bad argument");
      break;
    case 4: {
      unsigned long code = 0;
      Liveness liveness = Liveness::kUnknown;
      const bool dead = state_.RecentArea(code, liveness) && liveness == Liveness::kDead;
      // A code of a closed area is preferred. Failing that, 0 or all bits set is used, and a live
      // code from RecentArea() is overwritten here.
      if (!dead) code = random_.Chance(0.5) ? 0ul : 0xFFFFFFFFul;
      state_.Check(geo.StartFuzzySearch(name.lead, name.name.c_str(), code, kNoFilter, kNoFilter) == -1,
                   "area %08lx, which names no area of an open file, was not a bad argument", code);
      break;
    }
    case 5: {
      tagLonLat two[] = {{0, 0}, {1, 1}};
      tagLonLat* rings[] = {two};
      int counts[] = {2};
      state_.Check(geo.StartPrefixMatch(name.lead, name.name.c_str(), rings, counts, 1, kNoFilter) == -1,
                   "a polygon of two points was not a bad argument");
      break;
    }
    case 6: {
      // A buffer too small for any text: the sequence does not move.
      if (geo.StartPrefixMatch(name.lead, name.name.c_str(), world0, world1, kNoFilter, kNoFilter) != 1) break;
      state_.Check(geo.NextPrefixName(buffer, 1, position, id) == -1 &&
                       geo.NextPrefixName(nullptr, kTextRoom, position, id) == -1,
                   "a buffer of one byte or none was not a bad argument");
      // Must still deliver the first result. If the search has only one, a sequence moved on by
      // the refused calls would give 0 here.
      state_.Check(geo.NextPrefixName(buffer, kTextRoom, position, id) == 1,
                   "a bad buffer moved the search on past its only results");
      break;
    }
    default: {
      const std::string text(kLongText, 'a');
      // Well formed though too long, so the answer must be 0 and not the -1 of a bad argument.
      state_.Check(geo.StartFuzzySearch(name.lead, text.c_str(), world0, world1, kNoFilter, kNoFilter) == 0,
                   "a search word of %d bytes found something or was refused", kLongText);
      break;
    }
  }
}

void SearchOps::Interleaved() {
  // A new sequence ends the one before; the old one's Next reports its end.
  Velmor::CGeocoder& geo = state_.Center().GetGeocoder();
  const SearchName& name = random_.Pick(state_.Data().Names());
  Scope world;
  // Without a running fuzzy search there is nothing for ListCross to end.
  if (Start(Mode::kFuzzy, name.lead, name.name, world) != 1) return;
  Read(Mode::kFuzzy, world, random_.Below(3), true);
  if (state_.Data().Crossings().empty()) return;
  const CrossingPair& pair = random_.Pick(state_.Data().Crossings());
  // The street's file may be closed, so nothing may be listed; the fuzzy search must be over even
  // then.
  const int listed = geo.ListCross(pair.street.c_str(), world.first, world.second, kNoFilter, kNoFilter);
  char buffer[kTextRoom];
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  state_.Check(geo.NextFuzzyName(buffer, kTextRoom, position, id) == 0,
               "a fuzzy search went on after ListCross started another sequence");
  if (listed > 0) {
    // Asked after the NextFuzzyName call above, so this also shows that the old sequence's Next
    // neither ended the new one nor used up its results.
    state_.Check(geo.NextCross(buffer, kTextRoom, position) == 1, "ListCross listed %d but delivered none", listed);
  }
  geo.StopDoing();
  state_.Check(geo.NextCross(buffer, kTextRoom, position) == 0, "crossings went on after StopDoing");
}

}  // namespace QxSoak
