// The host engine's geocoder behind an XEL_GEOCODE handle: object searches ranked over
// every open map file, lookups of positions, crossings and house numbers, and the one
// running sequence that the Next functions read (docs/host-engine.md, "XEL_Geocode").
#ifndef QX_HOST_GEOCODER_H
#define QX_HOST_GEOCODER_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ConfigFile.h"
#include "FileCache.h"
#include "FileSearch.h"
#include "FileSet.h"
#include "MapData/XEL_Types.h"
#include "SearchScope.h"

namespace QxHost {

// A scope as the caller gave it, in one of the three forms.
struct ScopeArgs {
  enum class Form { kArea, kRect, kPolygons };
  Form form = Form::kArea;
  unsigned long area = 0;
  const tagLonLat* first = nullptr;
  const tagLonLat* second = nullptr;
  const tagLonLat* const* polygons = nullptr;
  const int* counts = nullptr;
  int polygonCount = 0;
};

class Geocoder {
 public:
  enum class Search { kList, kFuzzy, kPrefix };

  // `files` may be null: every search then finds nothing.
  explicit Geocoder(FileSet* files);

  void SetFiles(FileSet* files);
  // Ends the running sequence: the next Next call reports the end.
  void Stop();
  // Ends the sequence and drops the type limits and every prepared statement.
  void Clear();
  // Reads the section "geocode"; false for a bad value.
  bool Configure(const ConfigFile& config);

  // Category limits of a leading character for the searches started from now on: the
  // number of categories now selected, -1 for an unknown character.
  int SetType(const char* include, const char* exclude, char lead);
  // Starts the list of type names of a leading character: their number, -1 when unknown.
  int GetTypeName(char lead);
  // 1 with the next type name, 0 at the end, -1 for a bad buffer.
  int NextTypeName(char* buffer, int size);

  // Starts an object search: 1 when results follow, 0 none, -1 bad argument.
  int StartObjects(Search search, char lead, const char* text, const ScopeArgs& scope,
                   const char* categories);
  // 1 with the next result of that search, 0 at its end, -1 for a bad buffer.
  int NextObject(Search search, char* buffer, int size, tagLonLat& position,
                 _XEL_FEATURE_ID& id);

  // 1 with the position, 0 not found, -1 bad argument.
  int ObjectPosition(const _XEL_FEATURE_ID& id, tagLonLat& position);
  int ObjectPosition(char lead, const char* name, const ScopeArgs& scope,
                     const char* categories, tagLonLat& position, _XEL_FEATURE_ID& id);
  int CrossPosition(const char* street, const char* other, const ScopeArgs& scope,
                    tagLonLat& position);
  // 1 the address point, 2 interpolated, 0 not found, -1 bad argument.
  int StreetNumPosition(const char* street, const ScopeArgs& scope, const char* label,
                        int number, tagLonLat& position);

  // The number of crossing streets (or number ranges) listed; -1 bad argument.
  int ListCross(const char* street, const ScopeArgs& scope);
  int NextCross(char* buffer, int size, tagLonLat& position);
  int ListStreetNumRange(const char* street, const ScopeArgs& scope);
  int NextStreetNumRange(unsigned long& first, unsigned long& last, unsigned long& parity,
                         unsigned long& segment);

 private:
  enum class Running { kNone, kTypes, kList, kFuzzy, kPrefix, kCross, kRanges };
  struct Cursor {
    FileSearch* file = nullptr;
    Statement* statement = nullptr;
    bool done = true;
    bool hasPeek = false;
    SearchHit peek;
  };
  struct Filter {
    unsigned types = 0;  // bit n: search type n
    bool anyCategory = true;
    std::unordered_map<int, std::unordered_set<int>> categories;  // file -> codes
  };
  struct Cross {
    std::string name;
    std::string folded;
    FixedPoint position;
    double distance;
  };
  struct Range {
    std::int64_t first, last, parity, feature;
  };

  bool Refresh();
  bool SequenceCurrent();
  bool TypeNames(char lead, std::vector<std::string>& names) const;
  bool MakeScope(const ScopeArgs& args, SearchScope& scope);
  bool MakeFilter(char lead, const char* categories, Filter& filter) const;
  bool Accepts(const Filter& filter, const SearchScope& scope, SearchHit& hit) const;
  std::vector<SearchHit> FindExact(const std::string& folded, const Filter& filter,
                                   const SearchScope& scope);
  std::vector<SearchHit> FindStreets(const char* street, const SearchScope& scope);
  FileSearch* FileOf(int number) const;
  int MatchClass(const SearchHit& hit) const;
  void BeginPhase();
  bool Pull(Cursor& cursor, std::vector<SearchHit>& batch, std::size_t limit);
  bool FillReady();
  bool AdvanceList(Cursor& cursor);
  std::vector<std::string> FuzzyVariants(FileSearch& file, const std::string& word);
  bool StreetLines(FileSearch& file, std::int64_t object,
                   std::vector<std::vector<FixedPoint>>& lines);
  int NumberOnStreet(FileSearch& file, const SearchHit& street, const std::string& label,
                     std::int64_t number, FixedPoint& out);

  FileSet* files_ = nullptr;
  std::uint64_t generation_ = 0;
  // Searches hold statements of this cache; Refresh ends them before it changes.
  mutable FileCache<FileSearch> searches_;
  std::map<char, std::pair<std::string, std::string>> typeLimits_;
  std::size_t window_ = 512;
  double sideOffset_ = 8.0;

  Running running_ = Running::kNone;
  // The running object search.
  Filter filter_;
  SearchScope scope_;
  std::vector<std::string> words_;
  std::string folded_;
  bool lastOpen_ = false;
  int phase_ = 0;
  bool firstBatch_ = true;
  std::vector<Cursor> cursors_;
  std::deque<SearchHit> ready_;
  // The running lists.
  std::vector<std::string> typeNames_;
  std::vector<Cross> crosses_;
  std::vector<Range> ranges_;
  std::size_t next_ = 0;
};

}  // namespace QxHost

#endif  // QX_HOST_GEOCODER_H
