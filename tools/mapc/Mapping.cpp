// Reading a mapping text and classifying tag lists with it (docs/mapping.md).
#include "Mapping.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "MapFormat.h"

namespace QxHost {
namespace {

// Turns the lines of a mapping text into lookup tables by tag key, then picks one category for a
// tag list by the matching rule that came first in the text. Parse has to run before Classify or
// LevelOf can find anything. It creates the categories whose names are known from the text, while
// Classify adds those of open wildcards as their values turn up, so the category list can grow
// during classification. Both go through AddCategory, which keeps one entry per name and numbers
// the entries without gaps.
bool ParseKind(const std::string& word, int& kind) {
  if (word == "point") kind = kKindPoint;
  else if (word == "line") kind = kKindLine;
  else if (word == "area") kind = kKindArea;
  else return false;
  return true;
}

// The limit of six characters keeps the number within a long, so strtol cannot overflow, and the
// test of `end` turns down words such as 12a. `value` is written only on success.
bool ParseNumber(const std::string& word, int low, int high, int& value) {
  if (word.empty() || word.size() > 6) return false;
  char* end = nullptr;
  long number = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

// Reads KIND PRIORITY IMPORTANCE SEARCH from `words` starting at `first`.
bool ParseCategory(const std::vector<std::string>& words, std::size_t first, Category& out,
                   std::string& error) {
  // Only too few words fail here; surplus ones are for the caller to judge.
  if (words.size() < first + 4) {
    error = "expected KIND PRIORITY IMPORTANCE SEARCH";
    return false;
  }
  if (!ParseKind(words[first], out.kind)) {
    error = "unknown kind '" + words[first] + "'";
    return false;
  }
  if (!ParseNumber(words[first + 1], 0, 127, out.priority) ||
      !ParseNumber(words[first + 2], 0, 100, out.importance) ||
      !ParseNumber(words[first + 3], 0, 127, out.searchType)) {
    error = "priority 0..127, importance 0..100, search type 0..127 expected";
    return false;
  }
  return true;
}

}  // namespace

// Returns the index into categories_, one less than the code: the first category has index 0 and
// code 1. A name already present keeps the kind and numbers it was first given, whatever the new
// ones say. Appending to a deque leaves the pointers handed out by Classify and Find valid.
int Mapping::AddCategory(const Category& category) {
  auto found = byName_.find(category.name);
  if (found != byName_.end()) return found->second;
  Category added = category;
  added.code = static_cast<int>(categories_.size()) + 1;
  categories_.push_back(added);
  byName_.emplace(added.name, added.code - 1);
  return added.code - 1;
}

// Stops at the first bad line, and what the lines before it added stays. Nothing is cleared at the
// start, so a second text puts its rules after those of the first.
bool Mapping::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::size_t hash = line.find('#');
    // A hash cuts the line wherever it stands, even inside a word, so no key, value or name can
    // contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) continue;
    std::string reason;
    bool ok = true;
    if (words[0] == "@category") {
      Category category;
      if (words.size() != 6) {
        ok = false;
        reason = "expected @category NAME KIND PRIORITY IMPORTANCE SEARCH";
      } else if ((ok = ParseCategory(words, 2, category, reason))) {
        category.name = words[1];
        AddCategory(category);
      }
    } else if (words[0] == "@level") {
      int level = 0;
      if (words.size() != 3 || !ParseNumber(words[2], 1, 11, level)) {
        ok = false;
        reason = "expected @level KEY LEVEL (1..11)";
      } else {
        levels_.emplace_back(words[1], level);
      }
    } else if (words.size() == 3 && words[2] == "ignore") {
      Rule rule;
      rule.order = ruleCount_++;
      rule.ignore = true;
      KeyRules& keyRules = rules_[words[0]];
      if (words[1] == "*") {
        keyRules.hasWildcard = true;
        keyRules.wildcard = rule;
      } else {
        keyRules.byValue[words[1]] = rule;
      }
    } else {
      Rule rule;
      rule.order = ruleCount_++;
      if (words.size() > 7) {
        ok = false;
        reason = "too many words";
      } else if ((ok = ParseCategory(words, 2, rule.pattern, reason))) {
        KeyRules& keyRules = rules_[words[0]];
        std::string name = words.size() == 7 ? words[6] : words[0] + "." + words[1];
        if (words[1] == "*") {
          rule.wildcard = true;
          if (words.size() == 7) rule.fixedName = name;
          keyRules.hasWildcard = true;
          keyRules.wildcard = rule;
        } else {
          rule.pattern.name = name;
          rule.category = AddCategory(rule.pattern);
          // A later line for the same key and value replaces the earlier one and takes the later
          // place in the order.
          keyRules.byValue[words[1]] = rule;
        }
        // The rule was already copied into keyRules, so the index has to be set on that copy. With
        // it set, CategoryFor gives every value of the key this one category.
        if (!rule.fixedName.empty()) {
          rule.pattern.name = rule.fixedName;
          keyRules.wildcard.category = AddCategory(rule.pattern);
        }
      }
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  return true;
}

// Returns an index into categories_, or -1 for no category. Under an unnamed wildcard for shop,
// the value bakery gives shop.bakery, added at the first call and found by name at later ones.
int Mapping::CategoryFor(const Rule& rule, const char* key, const char* value) {
  if (rule.category >= 0) return rule.category;
  // A wildcard rule names its categories after the value it met; values that do not
  // make a plain name (spaces, semicolons, empty) are not classified.
  std::size_t size = std::strlen(value);
  if (size == 0 || size > 40) return -1;
  for (const char* p = value; *p != '\0'; ++p) {
    // isalnum is undefined for negative values other than EOF, which a plain char can yield for
    // bytes above 127.
    unsigned char c = static_cast<unsigned char>(*p);
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == ':')) return -1;
  }
  Category category = rule.pattern;
  category.name = std::string(key) + "." + value;
  return AddCategory(category);
}

// The lowest rule order wins, so the sequence of the tags does not matter between different rules.
// Within one key an exact value goes before the wildcard, even if the wildcard stands earlier in
// the text.
const Category* Mapping::Classify(const TagList& tags) {
  const Rule* best = nullptr;
  const char* bestKey = nullptr;
  const char* bestValue = nullptr;
  for (const auto& tag : tags) {
    auto keyRules = rules_.find(tag.first);
    if (keyRules == rules_.end()) continue;
    const Rule* rule = nullptr;
    auto byValue = keyRules->second.byValue.find(tag.second);
    if (byValue != keyRules->second.byValue.end()) rule = &byValue->second;
    else if (keyRules->second.hasWildcard) rule = &keyRules->second.wildcard;
    // An exact ignore rule also hides the wildcard of its key: with building=no ignored and
    // building=* mapped, building=no adds nothing, though another tag may still classify the
    // object.
    if (rule == nullptr || rule->ignore) continue;
    if (best == nullptr || rule->order < best->order) {
      best = rule;
      bestKey = tag.first;
      bestValue = tag.second;
    }
  }
  if (best == nullptr) return nullptr;
  int index = CategoryFor(*best, bestKey, bestValue);
  return index < 0 ? nullptr : &categories_[static_cast<std::size_t>(index)];
}

// The outer loop runs over the level rules, so the first one in the mapping text wins, not the
// first tag. Parse accepts levels from 1 up, which leaves 0 free to mean none.
int Mapping::LevelOf(const TagList& tags) const {
  for (const auto& level : levels_) {
    for (const auto& tag : tags) {
      if (level.first == tag.first && tag.second[0] != '\0') return level.second;
    }
  }
  return 0;
}

std::string Mapping::SuggestRule(const std::string& key, const std::string& value,
                                 int kind) const {
  // Numbers for a key the mapping knows nothing of: drawn among the ordinary features,
  // found by search as another named feature.
  Category numbers;
  numbers.priority = 50;
  numbers.importance = 10;
  numbers.searchType = 4;
  auto keyRules = rules_.find(key);
  if (keyRules != rules_.end()) {
    int best = -1;
    for (const auto& entry : keyRules->second.byValue) {
      const Rule& rule = entry.second;
      // The map is walked in no fixed order, so comparing rule orders makes the earliest rule of
      // this kind supply the numbers. Wildcard rules are not consulted.
      if (!rule.ignore && rule.pattern.kind == kind && (best < 0 || rule.order < best)) {
        best = rule.order;
        numbers = rule.pattern;
      }
    }
  }
  const char* kindName = kind == kKindPoint ? "point" : kind == kKindLine ? "line" : "area";
  return key + " " + value + " " + kindName + " " + std::to_string(numbers.priority) + " " +
         std::to_string(numbers.importance) + " " + std::to_string(numbers.searchType);
}

// A category of an unnamed wildcard is found only once Classify has met its value, unless another
// line defines that name.
const Category* Mapping::Find(const std::string& name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &categories_[static_cast<std::size_t>(found->second)];
}

}  // namespace QxHost
