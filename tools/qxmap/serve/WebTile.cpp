// Web Mercator tile numbers to a view of the map service.
#include "WebTile.h"

#include <cmath>
#include <string>

#include "CliError.h"
#include "Geodesy.h"

namespace QxMap {
namespace {

using QxHost::Geodesy;

// The latitude of a tile row's edge (row 0 the north edge of the grid).
double RowLatitude(double row, double tiles) {
  return std::atan(std::sinh(Geodesy::kPi * (1.0 - 2.0 * row / tiles))) * 180.0 / Geodesy::kPi;
}

}  // namespace

ViewRequest WebTile::ViewOf(long z, long x, long y) {
  if (z < 0 || z > kMaxZoom) {
    throw UsageError("tile zoom out of range: '" + std::to_string(z) + "' (0 to " +
                     std::to_string(kMaxZoom) + ")");
  }
  long tiles = 1L << z;
  if (x < 0 || x >= tiles || y < 0 || y >= tiles) {
    throw UsageError("no tile " + std::to_string(x) + "/" + std::to_string(y) + " at zoom " +
                     std::to_string(z) + " (0 to " + std::to_string(tiles - 1) + ")");
  }
  double n = static_cast<double>(tiles);
  double north = RowLatitude(static_cast<double>(y), n);
  double south = RowLatitude(static_cast<double>(y) + 1.0, n);
  ViewRequest view;
  view.frame = ViewRequest::Frame::kCenter;
  view.center.lon = (static_cast<double>(x) + 0.5) / n * 360.0 - 180.0;
  view.center.lat = (north + south) / 2.0;
  double widthDegrees = 360.0 / n;
  view.scale = widthDegrees * Geodesy::kMetresPerDegree *
               std::cos(view.center.lat * Geodesy::kPi / 180.0) / kSize;
  view.width = kSize;
  view.height = kSize;
  view.bitsPerPixel = 32;
  return view;
}

}  // namespace QxMap
