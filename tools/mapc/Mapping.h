// The mapping of OpenStreetMap tags to the categories of a map file: which tag makes an
// object a feature, of which kind, drawn at which priority, ranked how in search.
#ifndef QX_MAPC_MAPPING_H
#define QX_MAPC_MAPPING_H

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QxHost {

// One row of the category table.
struct Category {
  int code = 0;
  std::string name;
  int kind = 0;  // FeatureKind
  int priority = 0;
  int importance = 0;
  int searchType = 0;
};

// A tag list as the classifier reads it: key and value, in the object's order.
using TagList = std::vector<std::pair<const char*, const char*>>;

class Mapping {
 public:
  // The mapping that ships with the compiler.
  static const char kDefaultText[];

  // Reads a mapping text; false with "line N: reason" in `error` for a bad line.
  bool Parse(const std::string& text, std::string& error);

  // The category of an object with these tags, or null when no rule takes it (unknown).
  // Creates the category of a rule with a wildcard value on first use.
  const Category* Classify(const TagList& tags);
  // The administrative level that a level rule gives an object with these tags, or 0.
  int LevelOf(const TagList& tags) const;

  // True when some rule reads the tag key.
  bool HasRulesFor(const char* key) const { return rules_.count(key) != 0; }
  // A mapping line that would take objects of this tag and geometry kind (FeatureKind),
  // with the numbers of a rule of the same key and kind when there is one.
  std::string SuggestRule(const std::string& key, const std::string& value, int kind) const;

  // A category by name (other.point, addr.point, boundary.administrative ...); null when
  // the mapping does not define it.
  const Category* Find(const std::string& name) const;

  // Every category in the order of their codes; pointers to them stay valid.
  const std::deque<Category>& Categories() const { return categories_; }

 private:
  struct Rule {
    int order = 0;
    bool ignore = false;     // the tag classifies nothing (building=no)
    bool wildcard = false;   // any value; the category is key.value
    std::string fixedName;   // the category of a wildcard rule with a given name
    int category = -1;       // index into categories_ for a fixed rule
    Category pattern;        // kind, priority ... of the categories a wildcard makes
  };
  struct KeyRules {
    std::unordered_map<std::string, Rule> byValue;
    bool hasWildcard = false;
    Rule wildcard;
  };

  int AddCategory(const Category& category);
  int CategoryFor(const Rule& rule, const char* key, const char* value);

  std::deque<Category> categories_;
  std::unordered_map<std::string, int> byName_;
  std::unordered_map<std::string, KeyRules> rules_;
  std::vector<std::pair<std::string, int>> levels_;  // tag key, admin level, in order
  int ruleCount_ = 0;
};

}  // namespace QxHost

#endif  // QX_MAPC_MAPPING_H
