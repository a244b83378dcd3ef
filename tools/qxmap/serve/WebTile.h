// Tiles of the Web Mercator grid that slippy-map clients ask for (/tiles/Z/X/Y.png): the
// view of the map service that shows one tile, 256 by 256 pixels.
#ifndef QXMAP_WEB_TILE_H
#define QXMAP_WEB_TILE_H

#include "MapRenderer.h"

namespace QxMap {

class WebTile {
 public:
  static constexpr int kSize = 256;
  static constexpr int kMaxZoom = 22;

  // The view of tile x, y at zoom z: its centre and the scale that spans its width.
  // The map service's projection is flat about the view's centre, so a tile matches the
  // Mercator grid to within about a pixel from zoom 8 on and stretches a little north and south
  // below. Throws a usage error naming the tile when z, x or y is out of the grid.
  static ViewRequest ViewOf(long z, long x, long y);
};

}  // namespace QxMap

#endif  // QXMAP_WEB_TILE_H
