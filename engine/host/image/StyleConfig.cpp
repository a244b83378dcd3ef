// Parsing of the image's configuration sections. Every value is checked; one bad value
// fails the whole configuration, so that an image never draws half a style.
#include "StyleConfig.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace QxHost {
namespace {

// Turns the text of a configuration file into a Style, in two parts: the table of draw levels,
// then the named style with the styles it is built on. Load works on a local Style and moves it to
// the caller only after both parts succeed, so the helpers may leave their output half filled when
// they fail. ApplySection calls itself for the base style before it applies its own entries, which
// is how a derived style overrides its base. Failures travel up as false; ParseLevels and
// ApplySection put the place and the reason in `error`, while the small parsers only report that a
// text is bad.
constexpr const char* kImageSection = "image";
constexpr const char* kLevelsSection = "image.levels";
constexpr const char* kStylePrefix = "image.";
constexpr const char* kDefaultStyle = "day";
// A chain of styles built one on the other stops here, so that a loop is refused.
constexpr int kMaxBaseDepth = 8;

// Empty fields between separators are kept, but getline yields none after a final separator:
// "a,,b," gives "a", "" and "b". An empty text gives no fields at all.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) fields.push_back(ConfigFile::Trim(field));
  return fields;
}

// Accepts a text only if strtod uses all of it, so "12px" is refused. `value` is written only on
// success, so callers keep their initial 0 otherwise.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // errno catches numbers out of range for a double; isfinite catches the words "inf" and "nan",
  // which strtod reads without an error.
  if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The layer words are separated by white space because the comma already separates the fields of a
// level. An empty text is accepted and gives no layers; one unknown word refuses the whole field.
bool ParseLayers(const std::string& text, std::uint8_t& layers) {
  layers = 0;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == "points") layers |= kLayerPoints;
    else if (word == "lines") layers |= kLayerLines;
    else if (word == "areas") layers |= kLayerAreas;
    else if (word == "light") layers |= kLayerLight;
    else if (word == "ada") layers |= kLayerAda;
    else if (word == "labels") layers |= kLayerLabels;
    else return false;
  }
  return true;
}

// Appends to `levels`, which must come in empty: the growth check and the limit both count what is
// already there. A level line such as "10, 3, 5, points lines, 300" gives scale 10, priorities 3
// and 5, two layer bits and at most 300 labels.
bool ParseLevels(const ConfigFile& file, std::vector<tagDrawSwicth>& levels, std::string& error) {
  const ConfigFile::Section* section = file.Find(kLevelsSection);
  if (section == nullptr) {
    error = file.Path() + ": no section [image.levels] (the draw levels)";
    return false;
  }
  for (const ConfigFile::Entry& entry : section->entries) {
    if (entry.first != "level") {
      error = file.Where(*section, entry) + ": unknown key " + entry.first +
              " in [image.levels] (only level = ...)";
      return false;
    }
    const std::vector<std::string> fields = Split(entry.second, ',');
    LevelSettings level;
    double minPriority = 0.0;
    double labelPriority = 0.0;
    double maxLabels = 0.0;
    // The field count is tested first, because the later terms index fields[0] to fields[3], and
    // fields[4] only when there are five. Without a fifth field maxLabels stays 0, which means no
    // cap.
    if (fields.size() < 4 || fields.size() > 5 || !ParseNumber(fields[0], level.scale) ||
        !(level.scale > 0.0) || !ParseNumber(fields[1], minPriority) ||
        !ParseNumber(fields[2], labelPriority) || !ParseLayers(fields[3], level.layers) ||
        (fields.size() == 5 && !ParseNumber(fields[4], maxLabels)) || minPriority < 0 ||
        minPriority > 127 || labelPriority < 0 || labelPriority > 127 || maxLabels < 0 ||
        maxLabels > 65535) {
      error = file.Where(*section, entry) + ": bad level: " + entry.second +
              " (want SCALE, LEAST PRIORITY DRAWN, LEAST PRIORITY LABELLED, LAYERS[, MOST LABELS])";
      return false;
    }
    // The ranges checked above make these narrowing casts fit: priorities up to 127 in one byte,
    // label counts up to 65535 in two.
    level.minPriority = static_cast<std::uint8_t>(minPriority);
    level.labelPriority = static_cast<std::uint8_t>(labelPriority);
    level.maxLabels = static_cast<std::uint16_t>(maxLabels);
    // Style::LevelFor takes the first level whose scale is large enough, so a level that does not
    // exceed the one before it could never be chosen.
    if (!levels.empty() && !(level.scale > levels.back().scale)) {
      error = file.Where(*section, entry) + ": level scales must grow: " + entry.second;
      return false;
    }
    if (levels.size() == static_cast<std::size_t>(Style::kMaxLevels)) {
      error = file.Where(*section, entry) + ": more than 20 levels";
      return false;
    }
    levels.push_back(PackLevel(level));
  }
  if (levels.empty()) {
    error = file.Where(*section) + ": no levels in [image.levels]";
    return false;
  }
  return true;
}

// The numeric properties of a category entry with the range each takes.
struct NumberProperty {
  const char* word;
  double least;
  double most;
  bool whole;  // a whole number
  // Exactly one of the two member pointers is set in each row; ParseCategory tests `real` and
  // otherwise writes through `integer` without a further check.
  double CategoryStyle::*real;
  int CategoryStyle::*integer;
};

const NumberProperty kNumberProperties[] = {
    {"width", 0.0, 100.0, false, &CategoryStyle::width, nullptr},
    {"width_m", 0.0, 10000.0, false, &CategoryStyle::widthMetres, nullptr},
    {"casing_width", 0.0, 100.0, false, &CategoryStyle::casingWidth, nullptr},
    {"outline_width", 0.0, 100.0, false, &CategoryStyle::outlineWidth, nullptr},
    {"symbol_size", 0.0, 200.0, false, &CategoryStyle::symbolSize, nullptr},
    {"font", 1.0, 200.0, false, &CategoryStyle::fontSize, nullptr},
    {"maxscale", 0.0, 1e12, false, &CategoryStyle::maxScale, nullptr},
    {"labelscale", 0.0, 1e12, false, &CategoryStyle::labelMaxScale, nullptr},
    {"z", -1000.0, 1000.0, true, nullptr, &CategoryStyle::z},
};

// The result points into the static table and stays valid; null means the word is no numeric
// property.
const NumberProperty* FindNumberProperty(const std::string& word) {
  for (const NumberProperty& p : kNumberProperties) {
    if (word == p.word) return &p;
  }
  return nullptr;
}

// One category entry: comma-separated properties, each a word and its value.
bool ParseCategory(const std::string& pattern, const std::string& value, CategoryStyle& c) {
  c = CategoryStyle{};
  c.pattern = pattern;
  for (const std::string& property : Split(value, ',')) {
    // Allows a doubled comma, or an entry with no properties at all.
    if (property.empty()) continue;
    const std::size_t space = property.find_first_of(" \t");
    const std::string word = property.substr(0, space);
    // A word without a value has no space, and its argument is then empty. The flag words below
    // require that; "dashed 1" matches none of them, is no numeric property either, and so fails.
    const std::string arg = space == std::string::npos ? std::string() : ConfigFile::Trim(property.substr(space));
    double number = 0.0;
    const bool isNumber = ParseNumber(arg, number);
    if (word == "fill") {
      if (!StyleConfig::ParseColor(arg, c.fill)) return false;
      c.hasFill = true;
    } else if (word == "outline") {
      if (!StyleConfig::ParseColor(arg, c.outline)) return false;
      c.hasOutline = true;
    } else if (word == "line") {
      if (!StyleConfig::ParseColor(arg, c.line)) return false;
      c.hasLine = true;
    } else if (word == "casing") {
      if (!StyleConfig::ParseColor(arg, c.casing)) return false;
      c.hasCasing = true;
    } else if (word == "symbol") {
      if (!StyleConfig::ParseColor(arg, c.symbol)) return false;
      c.hasSymbol = true;
    } else if (word == "text") {
      if (!StyleConfig::ParseColor(arg, c.text)) return false;
      c.hasText = true;
    } else if (word == "halo") {
      // The halo has no flag of its own, since CategoryStyle already gives it a default colour.
      if (!StyleConfig::ParseColor(arg, c.halo)) return false;
    } else if (word == "light" && arg.empty()) {
      c.light = true;
    } else if (word == "dashed" && arg.empty()) {
      c.dashed = true;
    } else if (word == "bold" && arg.empty()) {
      c.bold = true;
    } else if (word == "ada" && arg.empty()) {
      c.ada = true;
    } else if (const NumberProperty* n = FindNumberProperty(word)) {
      // A number outside its property's range refuses the whole configuration.
      if (!isNumber || number < n->least || number > n->most ||
          (n->whole && number != std::floor(number))) {
        return false;
      }
      if (n->real != nullptr) c.*(n->real) = number;
      else c.*(n->integer) = static_cast<int>(number);
    } else {
      return false;
    }
  }
  return true;
}

// `depth` is 0 for the chosen style and grows by one for each base. On false, `style` may already
// hold the base's values and some of this section's.
bool ApplySection(const ConfigFile& file, const std::string& name, int depth, Style& style,
                  std::string& error) {
  const ConfigFile::Section* section = file.Find(kStylePrefix + name);
  // [image.levels] shares the prefix of the style sections but holds the draw levels, so "levels"
  // is refused as a style name.
  if (section == nullptr || name == "levels") {
    error = file.Path() + ": no style " + name + " (no section [" + kStylePrefix + name + "])";
    return false;
  }
  // Two styles naming each other as base would recurse without end; the call at depth 9 stops
  // them. An honest chain may therefore have eight bases below the chosen style.
  if (depth > kMaxBaseDepth) {
    error = file.Where(*section) + ": styles built on each other in a loop at " + name;
    return false;
  }
  const std::string* base = file.Get(kStylePrefix + name, "base");
  // The base must be applied before the loop below, so that this section's values overwrite it.
  if (base != nullptr && !ApplySection(file, ConfigFile::Trim(*base), depth + 1, style, error)) return false;
  for (const ConfigFile::Entry& entry : section->entries) {
    const std::string& key = entry.first;
    const std::string& value = entry.second;
    bool ok = true;
    double number = 0.0;
    if (key == "base") {
      // Already handled above; without this branch the key would be read as a category pattern.
      continue;
    } else if (key == "background") {
      ok = StyleConfig::ParseColor(value, style.background);
    } else if (key == "sky") {
      ok = StyleConfig::ParseColor(value, style.sky);
    } else if (key == "font") {
      ok = !value.empty();
      style.font = value;
    } else if (key == "ada_fill_alpha") {
      ok = ParseNumber(value, number) && number >= 0.0 && number <= 1.0;
      style.adaFillAlpha = number;
    } else if (key == "ada_width") {
      ok = ParseNumber(value, number) && number >= 0.0 && number <= 100.0;
      style.adaWidth = number;
    } else {
      // Any key that is not a setting is taken as a category pattern, so a misspelt setting is
      // refused only when its value does not parse as category properties.
      CategoryStyle category;
      ok = ParseCategory(key, value, category);
      if (ok) {
        // A later entry for the same pattern (a derived style's) replaces the earlier.
        bool replaced = false;
        for (CategoryStyle& existing : style.categories) {
          if (existing.pattern == key) {
            // The whole entry is replaced, not merged: a derived "road" giving only a width loses
            // the base's line colour. It keeps its place in the list, which Match and AdaEntry use
            // to choose among equals. Patterns are compared as spelled, so "road" and "road.*"
            // stay two entries.
            existing = category;
            replaced = true;
          }
        }
        if (!replaced) style.categories.push_back(category);
      }
    }
    if (!ok) {
      error = file.Where(*section, entry) + ": bad value of " + key + " in [" + kStylePrefix +
              name + "]: " + value;
      return false;
    }
  }
  return true;
}

}  // namespace

bool StyleConfig::ParseColor(const std::string& text, Color& color) {
  const std::string t = ConfigFile::Trim(text);
  if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
  // Alpha starts at 255, so the six-digit form is opaque; eight digits overwrite it.
  unsigned v[4] = {0, 0, 0, 255};
  const std::size_t bytes = (t.size() - 1) / 2;
  for (std::size_t i = 0; i < bytes; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      const char ch = t[1 + 2 * i + static_cast<std::size_t>(k)];
      unsigned d = 0;
      if (ch >= '0' && ch <= '9') d = static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f') d = static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F') d = static_cast<unsigned>(ch - 'A' + 10);
      else return false;
      // Two hex digits make one component: "f2" gives 15 * 16 + 2 = 242, which becomes about 0.949
      // after the division by 255.
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  color = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
  return true;
}

bool StyleConfig::Load(const ConfigFile& file, const std::string& name, Style& style,
                       std::string& error) {
  std::string chosen = name;
  if (chosen.empty()) {
    const std::string* configured = file.Get(kImageSection, "style");
    chosen = configured != nullptr ? ConfigFile::Trim(*configured) : std::string(kDefaultStyle);
  }
  Style loaded;
  loaded.name = chosen;
  if (!ParseLevels(file, loaded.levels, error)) return false;
  const std::string* font = file.Get(kImageSection, "font");
  // Set before the style's section is applied, so a `font` key in the style or its bases wins over
  // the one in [image].
  if (font != nullptr && !ConfigFile::Trim(*font).empty()) loaded.font = ConfigFile::Trim(*font);
  if (!ApplySection(file, chosen, 0, loaded, error)) return false;
  // The only write to the caller's style, made once nothing can fail any more.
  style = std::move(loaded);
  return true;
}

}  // namespace QxHost
