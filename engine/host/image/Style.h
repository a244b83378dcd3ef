// How a map image draws: the draw levels (the engine's draw-switch table) and one named
// style, the colours, widths and fonts per feature category.
#ifndef QX_HOST_STYLE_H
#define QX_HOST_STYLE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MapData/XEL_Types.h"

namespace QxHost {

struct Color {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

// The drawing of one category or group of categories, as one style entry gives it.
struct CategoryStyle {
  std::string pattern;  // a category name, or a prefix ("landuse." or "landuse.*")
  bool hasFill = false;
  Color fill;
  bool hasOutline = false;
  Color outline;
  double outlineWidth = 1.0;
  bool hasLine = false;
  Color line;
  double width = 1.0;        // pixels, at least
  double widthMetres = 0.0;  // ground width; wins over `width` where wider
  bool hasCasing = false;
  Color casing;
  double casingWidth = 1.0;  // pixels on each side of the line
  bool hasSymbol = false;
  Color symbol;
  double symbolSize = 5.0;   // diameter in pixels
  bool hasText = false;
  Color text;
  Color halo{1.0, 1.0, 1.0, 1.0};
  double fontSize = 10.0;    // pixels
  double maxScale = 1e12;       // drawn while the view's scale is at most this
  double labelMaxScale = 1e12;  // labelled while the scale is at most this
  int z = 0;                 // order among areas, and among lines of one layer
  bool light = false;        // belongs to the light detail (SetDrawLight)
  bool dashed = false;
  bool bold = false;         // its labels are set in bold
  bool ada = false;          // an administrative boundary: drawn with the area layer

  // Lines are never drawn wider than this, whatever their ground width.
  static constexpr double kMaxLineWidth = 48.0;
  // The width in pixels of its line at a scale (m/px).
  double LineWidthAt(double scale) const {
    return std::min(kMaxLineWidth, std::max(width, widthMetres / scale));
  }
};

// Layers of a draw level (settings byte 0 of a draw-switch record).
enum LevelLayer : std::uint8_t {
  kLayerPoints = 1,
  kLayerLines = 2,
  kLayerAreas = 4,
  kLayerLight = 8,
  kLayerAda = 16,
  kLayerLabels = 32,
};

// The settings of one draw level as its draw-switch record keeps them.
struct LevelSettings {
  double scale = 0.0;               // the largest scale (m/px) drawn at this level
  std::uint8_t layers = 0;          // LevelLayer bits
  std::uint8_t minPriority = 0;     // features of lower priority are not read
  std::uint8_t labelPriority = 0;   // features of lower priority get no label
  std::uint16_t maxLabels = 0;      // labels at most at this level; 0: no cap of its own
};

tagDrawSwicth PackLevel(const LevelSettings& level);
LevelSettings UnpackLevel(const tagDrawSwicth& record);

class Style {
 public:
  static constexpr int kMaxLevels = 20;

  std::string name;
  Color background{0.95, 0.94, 0.91, 1.0};
  Color sky{0.78, 0.85, 0.91, 1.0};
  std::string font = "DejaVu Sans";
  double adaFillAlpha = 0.15;   // administrative areas: opacity of the fill in their colour
  double adaWidth = 2.0;        // and the width of their outline
  std::vector<CategoryStyle> categories;
  std::vector<tagDrawSwicth> levels;  // by increasing scale

  // The entry for a category name: an exact name first, else the longest matching
  // prefix; -1 when none matches.
  int Match(const std::string& category) const;
  // The entry that draws the outlines and names of the administrative areas: the first
  // entry marked `ada`; -1 when there is none.
  int AdaEntry() const;
  // The level for a scale: the first whose scale is at least it, else the last.
  LevelSettings LevelFor(double scale) const;
  // A style of one level and no category entries, so that an image draws before it is
  // configured.
  static Style Default();
};

}  // namespace QxHost

#endif  // QX_HOST_STYLE_H
