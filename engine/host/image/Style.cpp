// Draw levels packed into draw-switch records, and the matching of category names.
#include "Style.h"

#include <cstring>

namespace QxHost {
namespace {

// Offsets within the 32 setting bytes of a draw-switch record; the rest stays 0.
constexpr int kOffLayers = 0;
constexpr int kOffMinPriority = 1;
constexpr int kOffLabelPriority = 2;
constexpr int kOffMaxLabels = 4;  // 16 bits, little-endian

// Reduces a pattern to a prefix that ends in a dot, so "landuse", "landuse." and "landuse.*" all
// become "landuse." with strength 8. The closing dot keeps "building" from matching a name such as
// "buildings.x". `strength` is written only on a match.
bool Matches(const std::string& pattern, const std::string& name, std::size_t& strength) {
  if (pattern == name) {
    strength = pattern.size() + 1000;  // an exact name beats every prefix
    return true;
  }
  std::string prefix = pattern;
  if (prefix.size() >= 2 && prefix.compare(prefix.size() - 2, 2, ".*") == 0) {
    prefix.pop_back();
  } else if (prefix.empty() || prefix.back() != '.') {
    prefix += '.';  // "building" stands for every building.*
  }
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  strength = prefix.size();
  return true;
}

}  // namespace

tagDrawSwicth PackLevel(const LevelSettings& level) {
  tagDrawSwicth record;
  std::memset(&record, 0, sizeof record);
  record.scale = level.scale;
  record.settings[kOffLayers] = level.layers;
  record.settings[kOffMinPriority] = level.minPriority;
  record.settings[kOffLabelPriority] = level.labelPriority;
  // The low byte goes first: 300 is stored as 44 and 1, and UnpackLevel joins them again as 44 |
  // (1 << 8).
  record.settings[kOffMaxLabels] = static_cast<std::uint8_t>(level.maxLabels & 0xFFu);
  record.settings[kOffMaxLabels + 1] = static_cast<std::uint8_t>(level.maxLabels >> 8);
  return record;
}

LevelSettings UnpackLevel(const tagDrawSwicth& record) {
  LevelSettings level;
  level.scale = record.scale;
  level.layers = record.settings[kOffLayers];
  level.minPriority = record.settings[kOffMinPriority];
  level.labelPriority = record.settings[kOffLabelPriority];
  level.maxLabels = static_cast<std::uint16_t>(record.settings[kOffMaxLabels] |
                                               (record.settings[kOffMaxLabels + 1] << 8));
  return level;
}

int Style::AdaEntry() const {
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (categories[i].ada) return static_cast<int>(i);
  }
  return -1;
}

int Style::Match(const std::string& category) const {
  int best = -1;
  std::size_t bestStrength = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    std::size_t strength = 0;
    // The strict comparison lets the earlier entry win a tie, as between "landuse" and
    // "landuse.*", which have equal strength.
    if (Matches(categories[i].pattern, category, strength) && strength > bestStrength) {
      best = static_cast<int>(i);
      bestStrength = strength;
    }
  }
  return best;
}

LevelSettings Style::LevelFor(double scale) const {
  // Without levels the result has no layer bits and scale 0.
  if (levels.empty()) return LevelSettings{};
  for (const tagDrawSwicth& record : levels) {
    // The first hit is the right level only because the scales increase. With levels at 2, 10 and
    // 50, a scale of 10 takes the second, 10.5 the third, and 60 falls through to the last.
    if (scale <= record.scale) return UnpackLevel(record);
  }
  return UnpackLevel(levels.back());
}

Style Style::Default() {
  Style style;
  style.name = "default";
  LevelSettings all;
  // As large as the default maxScale of a category. The priorities and the label cap stay 0, so
  // this level holds back no feature or label by itself.
  all.scale = 1e12;
  all.layers = kLayerPoints | kLayerLines | kLayerAreas | kLayerLight | kLayerAda | kLayerLabels;
  style.levels.push_back(PackLevel(all));
  return style;
}

}  // namespace QxHost
