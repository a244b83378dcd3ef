// Searches and lookups of the host engine's geocoder.
#include "Geocoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "FeatureId.h"
#include "FtsQuery.h"
#include "FuzzyWords.h"
#include "MapFormat.h"
#include "SearchSchema.h"
#include "StreetGeometry.h"
#include "TextCopy.h"
#include "TextFold.h"
#include "WordKeys.h"

namespace QxHost {
namespace {

// A search text longer than this is longer than any name: it finds nothing.
constexpr std::size_t kMaxTextBytes = 1024;
// Typo variants kept per word, the nearest first.
constexpr std::size_t kMaxVariants = 64;
// The first batch of hits ranked together is small, so that the first answers come fast.
constexpr std::size_t kFirstWindow = 64;
// The config section and keys of the geocoder.
constexpr const char kSection[] = "geocode";
// Hits taken from each file per batch once the first batch is out; Configure accepts 1 to 100000.
constexpr const char kWindowKey[] = "window";
// How far beside the street an interpolated house is put when its neighbours' points lie exactly
// on the line; Configure accepts 0 to 100.
constexpr const char kSideOffsetKey[] = "side_offset";

// TypeNames counts this category as an area whatever search type the file gives it.
constexpr const char kAreaCategory[] = "boundary.administrative";

// The search types that a leading character selects; 0 for an unknown character.
unsigned TypesOf(char lead) {
  // A set of types is a bit mask, 1u << type, which Accepts and TypeNames test. 0 and '*' mean the
  // same here, so SetType and MakeFilter also fold '*' to '\0' when they look up limits.
  switch (lead) {
    case 0:
    case '*':
      return (1u << kSearchPlace) | (1u << kSearchStreet) | (1u << kSearchPoi) |
             (1u << kSearchOther) | (1u << kSearchArea);
    case 'p': return 1u << kSearchPlace;
    case 's': return 1u << kSearchStreet;
    case 'o': return 1u << kSearchPoi;
    case 'n': return 1u << kSearchOther;
    case 'a': return 1u << kSearchArea;
    default: return 0;
  }
}

bool Empty(const char* text) { return text == nullptr || *text == '\0'; }

// True when `name` is in a comma-separated list of category names; an entry ending in "."
// or ".*" stands for every category that begins with it.
bool InList(const std::string& name, const char* list) {
  const char* p = list;
  while (*p != '\0') {
    const char* end = std::strchr(p, ',');
    if (end == nullptr) end = p + std::strlen(p);
    const char* a = p;
    const char* b = end;
    while (a < b && (*a == ' ' || *a == '\t')) ++a;
    while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
    std::string entry(a, b);
    // "shop.*" becomes "shop.", which then matches "shop.books" but neither "shop" nor "shopping".
    // An entry without the dot, such as "shop", matches that one name only. Empty entries, as in
    // "a,,b", match nothing.
    if (entry.size() >= 2 && entry.compare(entry.size() - 2, 2, ".*") == 0) entry.pop_back();
    if (!entry.empty()) {
      if (entry.back() == '.' ? name.compare(0, entry.size(), entry) == 0 : name == entry) {
        return true;
      }
    }
    // Steps over a comma but stays on the terminator, so the loop ends there and does not read
    // past the text.
    p = *end == ',' ? end + 1 : end;
  }
  return false;
}

// Order of ranked results: importance first, then nearness to the scope's centre, which Accepts
// has to have filled in. File and id break the last ties, so equal names do not change places from
// one run to the next.
bool RankBefore(const SearchHit& a, const SearchHit& b) {
  if (a.importance != b.importance) return a.importance > b.importance;
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.folded != b.folded) return a.folded < b.folded;
  if (a.file != b.file) return a.file < b.file;
  return a.id < b.id;
}

// Order of list results. NextObject merges the files with it, and the merged list is in order only
// as far as each file's own rows come in this order.
bool NameBefore(const SearchHit& a, const SearchHit& b) {
  if (a.folded != b.folded) return a.folded < b.folded;
  if (a.name != b.name) return a.name < b.name;
  if (a.file != b.file) return a.file < b.file;
  return a.id < b.id;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

tagLonLat ToLonLat(FixedPoint p) { return tagLonLat{ToDegrees(p.lon), ToDegrees(p.lat)}; }

// The identifier of a feature found through the search tables; "no feature" for a
// stored feature number that no identifier can carry (a damaged file).
_XEL_FEATURE_ID IdOf(int file, std::int64_t feature) {
  // An identifier carries 32 bits of feature number and 0 is no feature, so only 1 to 0xFFFFFFFF
  // pass; a wider number would otherwise be cut to that of another feature.
  if (feature <= 0 || feature > static_cast<std::int64_t>(0xFFFFFFFFu)) return _XEL_FEATURE_ID{};
  FeatureRef ref;
  ref.file = file;
  ref.feature = feature;
  return MakeFeatureId(ref);
}

// Two bytes are the least that hold one character and the terminator.
bool BadBuffer(const char* buffer, int size) { return buffer == nullptr || size < 2; }

void CopyName(char* buffer, int size, const std::string& name) {
  CopyText(buffer, static_cast<std::size_t>(size), name.data(), name.size());
}

// The first ring's points, and where an object of this geometry is shown.
bool GeometryPosition(const Statement& row, int blobColumn, int kind, FixedPoint& out) {
  // A line is shown at half its length, an area at the mean of its corners, and anything else at
  // its first point. `out` stays untouched when the geometry cannot be decoded or has no points.
  Geometry g;
  if (!GeometryCodec::Decode(row.Blob(blobColumn), row.BlobSize(blobColumn), g) ||
      g.points.empty()) {
    return false;
  }
  std::vector<FixedPoint> ring(g.points.begin(), g.points.begin() + g.ringSizes[0]);
  if (kind == kKindLine) {
    out = StreetGeometry::PointAt(ring, StreetGeometry::Length(ring) / 2, 0);
  } else if (kind == kKindArea && ring.size() > 1) {
    // Summed as double, since the sum of a few 32-bit coordinates can already overflow. The last
    // point is left out because a closed ring repeats its first point there, which would pull the
    // mean towards that corner.
    double lon = 0, lat = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      lon += ring[i].lon;
      lat += ring[i].lat;
    }
    double n = static_cast<double>(ring.size() - 1);
    out = FixedPoint{static_cast<std::int32_t>(lon / n), static_cast<std::int32_t>(lat / n)};
  } else {
    out = ring[0];
  }
  return true;
}

}  // namespace

Geocoder::Geocoder(FileSet* files) : files_(files), searches_(files) {}

// Clear runs while the old files are still attached, because it resets statements that belong to
// them. It also drops the limits given to SetType.
void Geocoder::SetFiles(FileSet* files) {
  Clear();
  files_ = files;
  searches_.Attach(files);
}

// Ends whichever sequence is running. All sequences share `running_` and `next_`, so only one can
// be active at a time. The statements are reset before the cursors that point to them are dropped,
// so that no query stays open on a file.
void Geocoder::Stop() {
  running_ = Running::kNone;
  for (Cursor& c : cursors_) {
    if (c.statement != nullptr) c.statement->Reset();
  }
  cursors_.clear();
  ready_.clear();
  typeNames_.clear();
  crosses_.clear();
  ranges_.clear();
  next_ = 0;
}

// Unlike Stop, this also forgets the type limits and the prepared searches, so the next Refresh
// has to build them again.
void Geocoder::Clear() {
  Stop();
  typeLimits_.clear();
  searches_.Clear();
  generation_ = 0;
}

// A key that is absent keeps the value in force. A value counts only if the whole text is a
// number: "50x" and an empty text fail the call.
bool Geocoder::Configure(const ConfigFile& config) {
  if (const std::string* v = config.Get(kSection, kWindowKey)) {
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    // A number too large for long comes back from strtol as the largest long, so the range test
    // catches overflow too.
    if (end == v->c_str() || *end != '\0' || n < 1 || n > 100000) return false;
    window_ = static_cast<std::size_t>(n);
  }
  if (const std::string* v = config.Get(kSection, kSideOffsetKey)) {
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    // Written as a negated range test so that "nan", which strtod accepts and which compares false
    // with everything, is refused as well.
    if (end == v->c_str() || *end != '\0' || !(d >= 0 && d <= 100)) return false;
    sideOffset_ = d;
  }
  return true;
}

// Prepares the statements of the files opened since the last call; false without files.
bool Geocoder::Refresh() {
  // Callers that start a sequence must call Refresh before they store anything in the sequence's
  // members, because a changed generation makes it call Stop, which empties them.
  if (files_ == nullptr) return false;
  if (files_->Generation() != generation_) {
    // The running sequence holds statements of the files' cache, which the new files
    // replace: it ends first. A file without search tables is left out of every search.
    Stop();
    generation_ = files_->Generation();
  }
  searches_.All();
  return true;
}

// False, having ended the running sequence, once a file was opened or closed since it
// started: its statements may belong to a file that is gone.
bool Geocoder::SequenceCurrent() {
  // Compares only, and prepares nothing: the Next methods must not carry on in new files with
  // cursors made for the old ones.
  if (files_ != nullptr && files_->Generation() == generation_) return true;
  Stop();
  return false;
}

FileSearch* Geocoder::FileOf(int number) const { return searches_.For(number); }

// Turns the caller's rectangle, polygons or area code into a scope. False means unusable
// arguments, which the callers report as -1, while a usable scope that holds nothing leads to 0.
bool Geocoder::MakeScope(const ScopeArgs& args, SearchScope& scope) {
  switch (args.form) {
    case ScopeArgs::Form::kRect:
      return args.first != nullptr && args.second != nullptr &&
             scope.SetRect(*args.first, *args.second);
    case ScopeArgs::Form::kPolygons:
      return scope.SetPolygons(args.polygons, args.counts, args.polygonCount);
    case ScopeArgs::Form::kArea:
      break;
  }
  // Only the low 32 bits are the code. One part of it names the file and the other the area inside
  // that file, where 0 is no area.
  std::uint32_t code = static_cast<std::uint32_t>(args.area & 0xFFFFFFFFu);
  FileSearch* file = FileOf(AreaCodeFile(code));
  std::uint32_t local = AreaCodeLocal(code);
  if (file == nullptr || local == 0) return false;
  file->area.Reset();
  file->area.BindInt(1, local);
  if (!file->area.Step()) {
    file->area.Reset();
    return false;
  }
  // The centre is read before the reset, since a statement's columns are valid only while it
  // stands on a row.
  FixedPoint centre = StoredPoint(file->area.Int(0), file->area.Int(1));
  file->area.Reset();
  std::unordered_set<std::int64_t> codes;
  file->areaTree.Reset();
  // Collects the area codes that count as inside the chosen area; Contains is later given a hit's
  // own area code to check against them. The codes mean something only together with the file's
  // number, which is why SetArea takes both.
  file->areaTree.BindInt(1, local);
  while (file->areaTree.Step()) codes.insert(file->areaTree.Int(0));
  file->areaTree.Reset();
  scope.SetArea(file->Number(), std::move(codes), centre);
  return true;
}

// Combines three conditions: the types of the leading character, the categories of this call, and
// the limits stored by SetType. A category has to pass all of them.
bool Geocoder::MakeFilter(char lead, const char* categories, Filter& filter) const {
  filter.types = TypesOf(lead);
  if (filter.types == 0) return false;
  const std::pair<std::string, std::string>* limits = nullptr;
  // The character's own limits replace the general ones stored under '\0'; the two are not merged.
  // With limits for both 's' and '\0', a search for 's' uses only those of 's'.
  auto it = typeLimits_.find(lead == '*' ? '\0' : lead);
  if (it == typeLimits_.end()) it = typeLimits_.find('\0');
  if (it != typeLimits_.end()) limits = &it->second;
  bool limited = !Empty(categories) ||
                 (limits != nullptr && (!limits->first.empty() || !limits->second.empty()));
  // With no lists at all the category test is skipped, so hits whose category is not in the file's
  // table still pass.
  filter.anyCategory = !limited;
  filter.categories.clear();
  if (!limited) return true;
  for (FileSearch* s : searches_.All()) {
    // Category codes are numbered per file, so each file gets its own set. The entry is made even
    // when no name matches, and an empty set refuses every hit of that file.
    std::unordered_set<int>& codes = filter.categories[s->Number()];
    for (const CategoryInfo& c : s->Categories()) {
      if (!Empty(categories) && !InList(c.name, categories)) continue;
      if (limits != nullptr && !limits->first.empty() && !InList(c.name, limits->first.c_str())) {
        continue;
      }
      // Exclusion wins: include "shop.*" with exclude "shop.food" lets "shop.books" through but
      // not "shop.food".
      if (limits != nullptr && !limits->second.empty() && InList(c.name, limits->second.c_str())) {
        continue;
      }
      codes.insert(c.code);
    }
  }
  return true;
}

bool Geocoder::Accepts(const Filter& filter, const SearchScope& scope, SearchHit& hit) const {
  // The range test comes first because shifting by a negative or too large type from the file
  // would be undefined.
  if (hit.type < 0 || hit.type > kSearchTypeLast || (filter.types & (1u << hit.type)) == 0) {
    return false;
  }
  if (!filter.anyCategory) {
    auto it = filter.categories.find(hit.file);
    if (it == filter.categories.end() || it->second.count(hit.category) == 0) return false;
  }
  if (!scope.Contains(hit.file, hit.area, hit.position)) return false;
  // Set only for accepted hits; RankBefore reads it, so a hit has to pass through here before it
  // is sorted.
  hit.distance = StreetGeometry::Distance(scope.Centre(), hit.position);
  return true;
}

int Geocoder::SetType(const char* include, const char* exclude, char lead) {
  if (TypesOf(lead) == 0) return -1;
  char key = lead == '*' ? '\0' : lead;
  // Setting the general limits discards those of the single characters, so set the general ones
  // first and the special ones after them.
  if (key == '\0') typeLimits_.clear();
  // Stored before Refresh, so limits given while no file is open take effect once one is. A search
  // already running keeps the filter it was started with.
  typeLimits_[key] = {include != nullptr ? include : "", exclude != nullptr ? exclude : ""};
  if (!Refresh()) return 0;
  std::vector<std::string> names;
  return TypeNames(lead, names) ? static_cast<int>(names.size()) : -1;
}

// The category names of a leading character's types in the open files that its limits
// let through, in name order; false for an unknown character.
bool Geocoder::TypeNames(char lead, std::vector<std::string>& names) const {
  Filter filter;
  if (!MakeFilter(lead, nullptr, filter)) return false;
  for (FileSearch* s : searches_.All()) {
    for (const CategoryInfo& c : s->Categories()) {
      // The type is worked out per category, and a type of 0 or less, or beyond the last, belongs
      // to no leading character and is left out.
      int type = c.name == kAreaCategory ? kSearchArea : c.searchType;
      if (type <= 0 || type > kSearchTypeLast || (filter.types & (1u << type)) == 0) continue;
      if (!filter.anyCategory) {
        auto it = filter.categories.find(s->Number());
        if (it == filter.categories.end() || it->second.count(c.code) == 0) continue;
      }
      names.push_back(c.name);
    }
  }
  // Several files usually share categories; sorting brings equal names together so that unique can
  // remove the repeats.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return true;
}

int Geocoder::GetTypeName(char lead) {
  Stop();
  if (TypesOf(lead) == 0) return -1;
  if (!Refresh()) return 0;
  std::vector<std::string> names;
  if (!TypeNames(lead, names)) return -1;
  // Filled only after Refresh, whose Stop would empty it again.
  typeNames_ = std::move(names);
  running_ = Running::kTypes;
  return static_cast<int>(typeNames_.size());
}

int Geocoder::NextTypeName(char* buffer, int size) {
  // Checked before the sequence is touched, so a call with a bad buffer loses no name and can be
  // repeated.
  if (BadBuffer(buffer, size)) return -1;
  // The kind of sequence is tested first, so asking for the wrong kind returns 0 and leaves
  // another running sequence alone.
  if (running_ != Running::kTypes || !SequenceCurrent() || next_ >= typeNames_.size()) return 0;
  CopyName(buffer, size, typeNames_[next_++]);
  return 1;
}

// 0 exact, 1 the second class (prefix search: the name begins with the words; fuzzy
// search: every word begins a word of the name), 2 the rest.
int Geocoder::MatchClass(const SearchHit& hit) const {
  if (hit.folded == folded_) return 0;
  std::vector<std::string> names = TextFold::Words(hit.folded);
  // The size test keeps names[i] in bounds: a name with fewer words than the search cannot begin
  // with all of them.
  if (running_ == Running::kPrefix && names.size() >= words_.size()) {
    bool initial = true;
    for (std::size_t i = 0; i < words_.size() && initial; ++i) {
      bool last = i + 1 == words_.size();
      initial = last && lastOpen_ ? StartsWith(names[i], words_[i]) : names[i] == words_[i];
    }
    if (initial) return 1;
  }
  if (running_ == Running::kFuzzy) {
    // Word order does not matter here: "lane rose" is class 1 for "rose lane", as each typed word
    // begins some word of the name.
    bool all = std::all_of(words_.begin(), words_.end(), [&names](const std::string& w) {
      return std::any_of(names.begin(), names.end(),
                         [&w](const std::string& n) { return StartsWith(n, w); });
    });
    if (all) return 1;
  }
  return 2;
}

// The words of a file's names within the typo limit of `word`, the nearest first: the
// words filed under the keys of `word` in the word index, each measured once.
std::vector<std::string> Geocoder::FuzzyVariants(FileSearch& file, const std::string& word) {
  std::vector<char32_t> letters = TextFold::Decode(word);
  int limit = WordKeys::AllowedTypos(letters.size());
  // With no typo allowed, or a word too long for the index, the word stands only for itself.
  if (limit == 0 || letters.size() > WordKeys::kMaxSearchedLetters) return {word};
  std::vector<std::string> candidates;
  Statement& s = file.wordKey;
  for (const std::string& key : WordKeys::Of(word, limit)) {
    s.Reset();
    s.BindText(1, key);
    while (s.Step()) candidates.emplace_back(s.Text(0), s.TextSize(0));
  }
  s.Reset();
  // A candidate can be filed under several of the word's keys; removing repeats first saves
  // measuring it again.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<std::pair<int, std::string>> found;
  for (std::string& candidate : candidates) {
    int d = FuzzyWords::Distance(letters, TextFold::Decode(candidate), limit);
    if (d <= limit) found.emplace_back(d, std::move(candidate));
  }
  // Pairs sort by distance and then by spelling, so the cut to kMaxVariants drops the farthest
  // words and gives the same choice each time.
  std::sort(found.begin(), found.end());
  if (found.size() > kMaxVariants) found.resize(kMaxVariants);
  std::vector<std::string> variants;
  for (auto& f : found) variants.push_back(std::move(f.second));
  // An empty group would make AllOf return an empty query and end the phase for this file, so the
  // word itself is put in.
  if (variants.empty()) variants.push_back(word);
  return variants;
}

// Points every file's cursor at the current phase: 0 the exact name, then the two
// full-text phases of the running search.
void Geocoder::BeginPhase() {
  for (Cursor& c : cursors_) {
    c.statement = phase_ == 0 ? &c.file->sequenceExact : &c.file->sequenceMatch;
    c.statement->Reset();
    std::string query;
    if (phase_ == 0) {
      query = folded_;
    } else if (running_ == Running::kPrefix) {
      if (phase_ == 1) {
        query = FtsQuery::Initial(words_, lastOpen_);
      } else {
        std::vector<std::vector<std::string>> groups;
        for (const std::string& w : words_) groups.push_back({w});
        // The last prefix phase drops the order and place of the words: each has to begin a word
        // somewhere in the name. Names that phase 1 has already given are sorted out by MatchClass
        // in Pull.
        query = FtsQuery::AllOf(groups, true);
      }
    } else {
      std::vector<std::vector<std::string>> groups;
      bool possible = true;
      for (const std::string& w : words_) {
        // The first phase asks for names where every word begins a word: a word with a
        // typo usually begins none, and then the index need not merge the lists of every
        // term that begins with the other words (a common word costs milliseconds).
        if (phase_ == 1 && !c.file->SomeTermBegins(w)) possible = false;
        // Phase 1 takes the words as typed and matches them as beginnings; phase 2 takes the
        // spellings near each word and matches whole words. Variants are looked up per file, since
        // each file has its own word index.
        groups.push_back(phase_ == 1 ? std::vector<std::string>{w} : FuzzyVariants(*c.file, w));
      }
      if (possible) query = FtsQuery::AllOf(groups, phase_ == 1);
    }
    // An empty query means that nothing can match here. The cursor is marked done and not bound,
    // and FillReady passes over it until the next phase.
    c.done = query.empty();
    if (!c.done) c.statement->BindText(1, query);
  }
}

// Takes up to `limit` accepted hits of the cursor's phase; false once it has none left.
bool Geocoder::Pull(Cursor& cursor, std::vector<SearchHit>& batch, std::size_t limit) {
  std::size_t taken = 0;
  SearchHit hit;
  while (taken < limit) {
    if (!cursor.statement->Step()) {
      cursor.done = true;
      return false;
    }
    cursor.file->ReadHit(*cursor.statement, hit);
    if (!Accepts(filter_, scope_, hit)) continue;
    // The queries overlap: an exact name also begins with the typed words, so phase 1 finds it
    // again. Its class is 0, not 1, and it is skipped here, so a name is not given out by two
    // phases.
    if (phase_ > 0 && MatchClass(hit) != phase_) continue;
    batch.push_back(hit);
    ++taken;
  }
  return true;
}

// Ranks the next batch of hits into the ready queue; false when the search has ended.
bool Geocoder::FillReady() {
  constexpr int kPhases = 3;
  while (ready_.empty() && phase_ < kPhases) {
    std::vector<SearchHit> batch;
    // The limit is per file, so with two files the first batch ranks up to 128 hits. A larger
    // window ranks better but makes the caller wait longer.
    std::size_t limit = firstBatch_ ? kFirstWindow : window_;
    bool open = false;
    for (Cursor& c : cursors_) {
      if (!c.done && Pull(c, batch, limit)) open = true;
    }
    if (!batch.empty()) {
      firstBatch_ = false;
      std::sort(batch.begin(), batch.end(), RankBefore);
      ready_.insert(ready_.end(), batch.begin(), batch.end());
    }
    // The phase moves on only when no file has rows left in it, so every exact name comes before
    // any weaker match, whichever file holds it.
    if (!open) {
      ++phase_;
      if (phase_ < kPhases) BeginPhase();
    }
  }
  return !ready_.empty();
}

// Steps a list cursor to its next accepted object.
bool Geocoder::AdvanceList(Cursor& cursor) {
  cursor.hasPeek = false;
  while (!cursor.done) {
    if (!cursor.statement->Step()) {
      cursor.done = true;
      break;
    }
    cursor.file->ReadHit(*cursor.statement, cursor.peek);
    if (Accepts(filter_, scope_, cursor.peek)) {
      cursor.hasPeek = true;
      break;
    }
  }
  return cursor.hasPeek;
}

// Starts a list, prefix or fuzzy sequence, which NextObject then reads. The result is -1 for
// unusable arguments, 0 when there is nothing to find and 1 when at least one object is ready; it
// is not a count.
int Geocoder::StartObjects(Search search, char lead, const char* text, const ScopeArgs& args,
                           const char* categories) {
  Stop();
  if (TypesOf(lead) == 0) return -1;
  if (search != Search::kList && Empty(text)) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  Filter filter;
  if (!MakeScope(args, scope) || !MakeFilter(lead, categories, filter)) return -1;
  if (search != Search::kList) {
    if (std::strlen(text) > kMaxTextBytes) return 0;
    bool prefix = search == Search::kPrefix;
    std::string folded = TextFold::Fold(text, prefix);
    std::vector<std::string> words = TextFold::Words(folded);
    // A text of marks alone folds to no word and counts as a bad argument, not as a search without
    // hits.
    if (words.empty()) return -1;
    // The last word is still being typed unless a blank or a mark ended it.
    char end = text[std::strlen(text) - 1];
    unsigned char last = static_cast<unsigned char>(end);
    // Bytes from 0x80 up are parts of UTF-8 letters, which isalnum may not know, so they count as
    // letters. "Main st" leaves "st" open to match "street"; "Main st " asks for the whole word
    // "st".
    lastOpen_ = prefix && (std::isalnum(last) != 0 || last >= 0x80);
    words_ = std::move(words);
    folded_ = std::move(folded);
  }
  scope_ = std::move(scope);
  filter_ = std::move(filter);
  for (FileSearch* s : searches_.All()) {
    // Files that the scope cannot touch get no cursor, so their queries never run.
    if (!scope_.CoversFile(s->Number())) continue;
    Cursor c;
    c.file = s;
    cursors_.push_back(c);
  }
  if (search == Search::kList) {
    running_ = Running::kList;
    int only = 0;
    for (int t = 1; t <= kSearchTypeLast; ++t) {
      // Holds for one value of t at most, when the filter is exactly that type. `only` stays 0 for
      // a mask of several types, and Accepts then does the sorting out.
      if (filter_.types == (1u << t)) only = t;
    }
    for (Cursor& c : cursors_) {
      c.statement = only != 0 ? &c.file->sequenceListType : &c.file->sequenceList;
      c.statement->Reset();
      c.statement->BindText(1, std::string());
      if (only != 0) c.statement->BindInt(2, only);
      c.done = false;
      // Each cursor is moved to its first accepted object now, because NextObject compares the
      // peeks of all files before it takes one.
      AdvanceList(c);
    }
    bool any = std::any_of(cursors_.begin(), cursors_.end(), [](const Cursor& c) { return c.hasPeek; });
    return any ? 1 : 0;
  }
  // Set before BeginPhase and FillReady, which choose queries and match classes by it.
  running_ = search == Search::kPrefix ? Running::kPrefix : Running::kFuzzy;
  phase_ = 0;
  firstBatch_ = true;
  BeginPhase();
  return FillReady() ? 1 : 0;
}

int Geocoder::NextObject(Search search, char* buffer, int size, tagLonLat& position,
                         _XEL_FEATURE_ID& id) {
  if (BadBuffer(buffer, size)) return -1;
  Running wanted = search == Search::kList ? Running::kList
                   : search == Search::kPrefix ? Running::kPrefix : Running::kFuzzy;
  if (running_ != wanted || !SequenceCurrent()) return 0;
  SearchHit hit;
  if (search == Search::kList) {
    Cursor* best = nullptr;
    for (Cursor& c : cursors_) {
      // A merge of the files: the smallest peek by name is given out, and only the file it came
      // from moves on.
      if (c.hasPeek && (best == nullptr || NameBefore(c.peek, best->peek))) best = &c;
    }
    if (best == nullptr) return 0;
    // Copied before AdvanceList, which overwrites `peek` with the file's next object.
    hit = best->peek;
    AdvanceList(*best);
  } else {
    if (!FillReady()) return 0;
    hit = std::move(ready_.front());
    ready_.pop_front();
  }
  CopyName(buffer, size, hit.name);
  position = ToLonLat(hit.position);
  id = IdOf(hit.file, hit.feature);
  return 1;
}

// Looks up the search row first and falls back on the geometry. `position` is written only on
// success.
int Geocoder::ObjectPosition(const _XEL_FEATURE_ID& id, tagLonLat& position) {
  FeatureRef ref;
  if (!ParseFeatureId(id, ref)) return -1;
  if (!Refresh()) return 0;
  FileSearch* file = FileOf(ref.file);
  if (file == nullptr) return 0;
  file->byFeature.Reset();
  file->byFeature.BindInt(1, ref.feature);
  if (file->byFeature.Step()) {
    SearchHit hit;
    file->ReadHit(file->byFeature, hit);
    file->byFeature.Reset();
    position = ToLonLat(hit.position);
    return 1;
  }
  file->byFeature.Reset();
  // A feature that is no search object of its own: where its geometry is.
  file->featureGeometry.Reset();
  file->featureGeometry.BindInt(1, ref.feature);
  FixedPoint p{0, 0};
  // Column 0 is the geometry and column 1 its kind, which decides how the point is chosen.
  bool found = file->featureGeometry.Step() &&
               GeometryPosition(file->featureGeometry, 0,
                                static_cast<int>(file->featureGeometry.Int(1)), p);
  file->featureGeometry.Reset();
  if (!found) return 0;
  position = ToLonLat(p);
  return 1;
}

std::vector<SearchHit> Geocoder::FindExact(const std::string& folded, const Filter& filter,
                                           const SearchScope& scope) {
  std::vector<SearchHit> hits;
  for (FileSearch* s : searches_.All()) {
    if (!scope.CoversFile(s->Number())) continue;
    // Lookups have their own statement, apart from `sequenceExact`, so one made between two
    // NextObject calls does not disturb the rows of the running search.
    Statement& q = s->exact;
    q.Reset();
    q.BindText(1, folded);
    SearchHit hit;
    while (q.Step()) {
      s->ReadHit(q, hit);
      if (Accepts(filter, scope, hit)) hits.push_back(hit);
    }
    q.Reset();
  }
  // Callers take the first hit as the best one, so the order matters even to those that use a
  // single result.
  std::sort(hits.begin(), hits.end(), RankBefore);
  return hits;
}

int Geocoder::ObjectPosition(char lead, const char* name, const ScopeArgs& args,
                             const char* categories, tagLonLat& position, _XEL_FEATURE_ID& id) {
  if (TypesOf(lead) == 0 || Empty(name)) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  Filter filter;
  if (!MakeScope(args, scope) || !MakeFilter(lead, categories, filter)) return -1;
  if (std::strlen(name) > kMaxTextBytes) return 0;
  std::string folded = TextFold::Fold(name);
  if (folded.empty()) return -1;
  std::vector<SearchHit> hits = FindExact(folded, filter, scope);
  if (hits.empty()) return 0;
  position = ToLonLat(hits[0].position);
  id = IdOf(hits[0].file, hits[0].feature);
  return 1;
}

// The streets of exactly that name in the scope, best first; a null or empty name, or
// one that folds to nothing, finds none.
std::vector<SearchHit> Geocoder::FindStreets(const char* street, const SearchScope& scope) {
  if (Empty(street) || std::strlen(street) > kMaxTextBytes) return {};
  std::string folded = TextFold::Fold(street);
  if (folded.empty()) return {};
  Filter filter;
  // Built by hand and not through MakeFilter, so limits given to SetType for streets do not affect
  // crossings and house numbers.
  filter.types = 1u << kSearchStreet;
  return FindExact(folded, filter, scope);
}

// Tries every pair of streets with the two names and keeps the crossing nearest the scope's
// centre. On equal distances the first one found stays.
int Geocoder::CrossPosition(const char* street, const char* other, const ScopeArgs& args,
                            tagLonLat& position) {
  if (Empty(street) || Empty(other)) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  if (!MakeScope(args, scope)) return -1;
  std::vector<SearchHit> first = FindStreets(street, scope);
  std::vector<SearchHit> second = FindStreets(other, scope);
  bool found = false;
  FixedPoint best{0, 0};
  double bestDistance = 0;
  for (const SearchHit& a : first) {
    FileSearch* file = FileOf(a.file);
    for (const SearchHit& b : second) {
      // Object ids are valid only inside their file, so streets of different files cannot be
      // paired.
      if (b.file != a.file || file == nullptr) continue;
      Statement& q = file->crossings;
      q.Reset();
      q.BindInt(1, a.id);
      q.BindInt(2, b.id);
      while (q.Step()) {
        FixedPoint p = StoredPoint(q.Int(1), q.Int(2));
        double d = StreetGeometry::Distance(scope.Centre(), p);
        if (!found || d < bestDistance) {
          found = true;
          best = p;
          bestDistance = d;
        }
      }
      q.Reset();
    }
  }
  if (!found) return 0;
  position = ToLonLat(best);
  return 1;
}

int Geocoder::ListCross(const char* street, const ScopeArgs& args) {
  Stop();
  if (Empty(street)) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  if (!MakeScope(args, scope)) return -1;
  std::vector<Cross> found;
  for (const SearchHit& a : FindStreets(street, scope)) {
    FileSearch* file = FileOf(a.file);
    if (file == nullptr) continue;
    Statement& q = file->crossings;
    q.Reset();
    q.BindInt(1, a.id);
    // With 0 in place of a second street, each row's column 0 names the street that crosses;
    // CrossPosition binds both streets instead.
    q.BindInt(2, 0);
    while (q.Step()) {
      FixedPoint p = StoredPoint(q.Int(1), q.Int(2));
      // A second statement is needed, as `q` still stands on its row while the crossing street is
      // read. A crossing whose street has no object row is left out.
      Statement& o = file->object;
      o.Reset();
      o.BindInt(1, q.Int(0));
      if (o.Step()) {
        SearchHit other;
        file->ReadHit(o, other);
        found.push_back(Cross{other.name, other.folded, p, StreetGeometry::Distance(scope.Centre(), p)});
      }
      o.Reset();
    }
    q.Reset();
  }
  // Each crossing street once, where it meets the street nearest the scope's centre.
  std::sort(found.begin(), found.end(), [](const Cross& a, const Cross& b) {
    if (a.folded != b.folded) return a.folded < b.folded;
    return a.distance < b.distance;
  });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Cross& a, const Cross& b) { return a.folded == b.folded; }),
              found.end());
  crosses_ = std::move(found);
  running_ = Running::kCross;
  return static_cast<int>(crosses_.size());
}

int Geocoder::NextCross(char* buffer, int size, tagLonLat& position) {
  if (BadBuffer(buffer, size)) return -1;
  if (running_ != Running::kCross || !SequenceCurrent() || next_ >= crosses_.size()) return 0;
  const Cross& c = crosses_[next_++];
  CopyName(buffer, size, c.name);
  position = ToLonLat(c.position);
  return 1;
}

// Gathers the number ranges of every street with that name in the scope, best street first. They
// are neither merged nor sorted, and the result is their count.
int Geocoder::ListStreetNumRange(const char* street, const ScopeArgs& args) {
  Stop();
  if (Empty(street)) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  if (!MakeScope(args, scope)) return -1;
  std::vector<Range> found;
  for (const SearchHit& s : FindStreets(street, scope)) {
    FileSearch* file = FileOf(s.file);
    if (file == nullptr) continue;
    Statement& q = file->segments;
    q.Reset();
    q.BindInt(1, s.id);
    while (q.Step()) found.push_back(Range{q.Int(1), q.Int(2), q.Int(3), q.Int(0)});
    q.Reset();
  }
  ranges_ = std::move(found);
  running_ = Running::kRanges;
  return static_cast<int>(ranges_.size());
}

int Geocoder::NextStreetNumRange(unsigned long& first, unsigned long& last,
                                 unsigned long& parity, unsigned long& segment) {
  if (running_ != Running::kRanges || !SequenceCurrent() || next_ >= ranges_.size()) return 0;
  const Range& r = ranges_[next_++];
  // Going through 32 bits gives the same value whether unsigned long has 32 or 64 bits; a stored
  // -1 comes out as 4294967295 in both cases.
  first = static_cast<unsigned long>(static_cast<std::uint32_t>(r.first));
  last = static_cast<unsigned long>(static_cast<std::uint32_t>(r.last));
  parity = static_cast<unsigned long>(static_cast<std::uint32_t>(r.parity));
  segment = static_cast<unsigned long>(static_cast<std::uint32_t>(r.feature));
  return 1;
}

// Collects one line per feature of the street, the first ring of its geometry. Features that
// cannot be decoded are passed over, and false means that no usable line was left.
bool Geocoder::StreetLines(FileSearch& file, std::int64_t object,
                           std::vector<std::vector<FixedPoint>>& lines) {
  std::vector<std::int64_t> features;
  file.streetFeatures.Reset();
  file.streetFeatures.BindInt(1, object);
  while (file.streetFeatures.Step()) features.push_back(file.streetFeatures.Int(0));
  file.streetFeatures.Reset();
  for (std::int64_t f : features) {
    file.featureGeometry.Reset();
    file.featureGeometry.BindInt(1, f);
    Geometry g;
    if (file.featureGeometry.Step() &&
        GeometryCodec::Decode(file.featureGeometry.Blob(0), file.featureGeometry.BlobSize(0), g) &&
        !g.points.empty()) {
      lines.emplace_back(g.points.begin(), g.points.begin() + g.ringSizes[0]);
    }
    file.featureGeometry.Reset();
  }
  return !lines.empty();
}

// 1 the address point, 2 interpolated, 0 when this street has no such number.
int Geocoder::NumberOnStreet(FileSearch& file, const SearchHit& street, const std::string& label,
                             std::int64_t number, FixedPoint& out) {
  // The address point itself: the one written as the label ("12a"), or without a label
  // the one written as the bare number ("12", not "12a"); else the first of the number.
  bool found = false;
  // `label` has to be folded already, since it is compared with the folded form of what the file
  // has written.
  const std::string wanted = label.empty() ? std::to_string(number) : label;
  Statement& q = file.address;
  q.Reset();
  q.BindInt(1, street.id);
  q.BindInt(2, number);
  while (q.Step()) {
    std::string written(q.Text(1), q.TextSize(1));
    bool same = TextFold::Fold(written.c_str()) == wanted;
    // The first row is kept as a fallback and replaced only by an exact match. Asking for "12b"
    // where just "12" and "12a" are stored gives whichever of them comes first.
    if (same || !found) {
      out = StoredPoint(q.Int(2), q.Int(3));
      found = true;
      if (same) break;
    }
  }
  q.Reset();
  if (found) return 1;

  // An interpolation way whose range holds the number, of its parity.
  Statement& seg = file.segments;
  seg.Reset();
  seg.BindInt(1, street.id);
  while (seg.Step()) {
    if (seg.Int(4) != kSegmentInterpolation) continue;
    std::int64_t a = seg.Int(1), b = seg.Int(2), parity = seg.Int(3);
    // The range may run either way, hence min and max. Equal ends are skipped because the division
    // below would be by zero.
    if (number < std::min(a, b) || number > std::max(a, b) || a == b) continue;
    if ((parity == kParityOdd && number % 2 == 0) || (parity == kParityEven && number % 2 != 0)) {
      continue;
    }
    Geometry g;
    if (!GeometryCodec::Decode(seg.Blob(5), seg.BlobSize(5), g) || g.points.empty()) continue;
    // For a range from 2 to 10, number 4 gives 0.25 of the way. For 10 down to 2 it gives (4 - 10)
    // / (2 - 10) = 0.75, so falling ranges need no special case.
    double t = static_cast<double>(number - a) / static_cast<double>(b - a);
    out = StreetGeometry::PointAt(g.points, t * StreetGeometry::Length(g.points), 0);
    found = true;
    break;
  }
  seg.Reset();
  if (found) return 2;

  // Between the nearest lower and higher numbers of the same parity, along the street,
  // on their side.
  auto neighbour = [](Statement& s, std::int64_t object, std::int64_t n, std::int64_t& at,
                      FixedPoint& p) {
    s.Reset();
    s.BindInt(1, object);
    s.BindInt(2, n);
    bool ok = s.Step();
    if (ok) {
      at = s.Int(0);
      p = StoredPoint(s.Int(2), s.Int(3));
    }
    s.Reset();
    return ok;
  };
  std::int64_t lowNumber = 0, highNumber = 0;
  FixedPoint low{0, 0}, high{0, 0};
  // Both neighbours are required: a number beyond the last known house is not guessed, and the
  // caller goes on to the next street of that name.
  if (!neighbour(file.addressBelow, street.id, number, lowNumber, low) ||
      !neighbour(file.addressAbove, street.id, number, highNumber, high)) {
    return 0;
  }
  // With neighbours 10 and 20, number 14 gives t = 0.4. The position below is then found by
  // distance along the street, not by counting houses.
  double t = static_cast<double>(number - lowNumber) / static_cast<double>(highNumber - lowNumber);
  std::vector<std::vector<FixedPoint>> lines;
  if (!StreetLines(file, street.id, lines)) {
    // Without a street line the point lies on the straight line between the two houses. The
    // difference is taken as double, since subtracting two 32-bit coordinates could overflow.
    out = FixedPoint{static_cast<std::int32_t>(low.lon + t * (static_cast<double>(high.lon) - low.lon)),
                     static_cast<std::int32_t>(low.lat + t * (static_cast<double>(high.lat) - low.lat))};
    return 2;
  }
  const std::vector<FixedPoint>* line = nullptr;
  LineProjection pl, ph;
  double bestSum = 0;
  for (const auto& l : lines) {
    LineProjection a = StreetGeometry::Project(l, low);
    LineProjection b = StreetGeometry::Project(l, high);
    // Both houses have to be measured on the same line, or their distances along it could not be
    // compared. The line with the smallest sum of distances to the two is taken.
    if (line == nullptr || a.distance + b.distance < bestSum) {
      line = &l;
      pl = a;
      ph = b;
      bestSum = a.distance + b.distance;
    }
  }
  // Works when numbers fall along the line too: from 100 to 50 with t = 0.4 gives 80.
  double along = pl.along + t * (ph.along - pl.along);
  // The sign of an offset is the side of the street, and the sum lets the farther house decide if
  // the two differ. Offsets of -8 and -12 give a side of -20 and a mean of 10, so the house is put
  // at -10.
  double side = pl.offset + ph.offset;
  double offset = (std::fabs(pl.offset) + std::fabs(ph.offset)) / 2;
  if (offset == 0) offset = sideOffset_;
  out = StreetGeometry::PointAt(*line, along, side < 0 ? -offset : offset);
  return 2;
}

// Returns 1 for an address point and 2 for an interpolated place. Streets are tried best first and
// the first that yields a place ends the search, even if a later one has the number as an address
// point.
int Geocoder::StreetNumPosition(const char* street, const ScopeArgs& args, const char* label,
                                int number, tagLonLat& position) {
  if (Empty(street)) return -1;
  std::string folded = Empty(label) ? std::string() : TextFold::Fold(label);
  std::int64_t n = number;
  // Without a usable number the leading digits of the label serve: "12a" gives 12, while "a12"
  // gives 0 and is refused. Nine characters at most are read, so the value cannot overflow.
  if (n <= 0 && !folded.empty()) n = std::atoll(folded.substr(0, 9).c_str());
  if (n <= 0) return -1;
  if (!Refresh()) return 0;
  SearchScope scope;
  if (!MakeScope(args, scope)) return -1;
  for (const SearchHit& s : FindStreets(street, scope)) {
    FileSearch* file = FileOf(s.file);
    if (file == nullptr) continue;
    FixedPoint p{0, 0};
    int result = NumberOnStreet(*file, s, folded, n, p);
    if (result > 0) {
      position = ToLonLat(p);
      return result;
    }
  }
  return 0;
}

}  // namespace QxHost
