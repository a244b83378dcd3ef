// The soak's operations on the geocoder of the map service's center: exact lookups, fuzzy
// and prefix searches, listings, crossings, house numbers and type names, in every scope
// form, read for a random number of results, stopped, cleared or interrupted part way.
#ifndef QX_SOAK_SEARCH_OPS_H
#define QX_SOAK_SEARCH_OPS_H

#include <cstddef>
#include <string>
#include <vector>

#include "SoakState.h"

namespace QxSoak {

class SearchOps {
 public:
  explicit SearchOps(SoakState& state);

  // One operation of the kind `kind` (below kKinds), its arguments from the generator.
  void Run(std::size_t kind);
  static constexpr std::size_t kKinds = 8;

 private:
  // Where a search looks, in one of the geocoder's three forms.
  struct Scope {
    enum class Form { kArea, kRect, kPolygon } form = Form::kRect;
    unsigned long area = 0;
    tagLonLat first{-180.0, -90.0};
    tagLonLat second{180.0, 90.0};
    std::vector<tagLonLat> ring;
    // The box that every position found must lie in.
    tagLonLat min{-180.0, -90.0};
    tagLonLat max{180.0, 90.0};
    bool world = true;  // the whole globe: every open file answers
  };
  struct Hit {
    std::string name;
    tagLonLat position;
    _XEL_FEATURE_ID id;
  };
  enum class Mode { kFuzzy, kPrefix, kList };

  void Lookup();
  void Sequence();
  void Undisturbed();
  void Crossings();
  void HouseNumbers();
  void TypeNames();
  void BadArguments();
  void Interleaved();

  Scope SomeScope(const SearchName& name);
  // The scope in words, for a failure's message.
  static std::string Describe(const Scope& scope);
  // A search text made from a name: the name, a beginning of it, or the name with typos.
  std::string SomeText(const std::string& name, bool& whole);
  int Start(Mode mode, char lead, const std::string& text, const Scope& scope);
  int Next(Mode mode, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id);
  // Reads up to `count` results of the running sequence, checking each; the hits read.
  std::vector<Hit> Read(Mode mode, const Scope& scope, std::size_t count, bool fullBuffer);
  void CheckFound(const tagLonLat& position, const _XEL_FEATURE_ID& id, const Scope& scope,
                  const char* what, bool idMayBeZero);

  SoakState& state_;
  SoakRandom& random_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_SEARCH_OPS_H
