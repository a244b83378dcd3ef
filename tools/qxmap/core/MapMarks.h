// What a map picture carries besides the map: the credit that OpenStreetMap's licence
// (the ODbL) asks of every map made from its data, and a scale bar. Drawn with Cairo
// into the pixels of a drawn view, before they are encoded.
#ifndef QXMAP_MAP_MARKS_H
#define QXMAP_MAP_MARKS_H

#include <string>

#include "MapRenderer.h"

namespace QxMap {

class MapMarks {
 public:
  // The credit line of OpenStreetMap data.
  static const char kAttribution[];

  // Draws the credit in the bottom right corner of the view.
  static void DrawAttribution(RenderResult& view);
  // Draws a scale bar in the bottom left corner: a round length of ground at the view's
  // centre, at most a quarter of the view's width.
  static void DrawScaleBar(RenderResult& view);

  // The bar's length in metres for a scale (metres per pixel) and the longest bar in
  // pixels: 1, 2 or 5 times a power of ten; 0 when not even a metre fits.
  static double BarMetres(double metresPerPixel, double maxPixels);
  // "500 m", "2 km".
  static std::string LengthText(double metres);
};

}  // namespace QxMap

#endif  // QXMAP_MAP_MARKS_H
