// Map pictures through the map service: sets up the view on the open data set, draws it
// with DrawToDC into a memory device context and encodes the pixels as PNG.
#ifndef QXMAP_MAP_RENDERER_H
#define QXMAP_MAP_RENDERER_H

#include <cstdint>
#include <string>
#include <vector>

#include <QX_MapData.h>

#include "DataSet.h"

namespace QxMap {

struct ViewRequest {
  enum class Frame { kFit, kCenter, kArea };
  Frame frame = Frame::kFit;  // the whole data set unless told otherwise
  tagLonLat center{0, 0};
  std::string area;           // an area's name or code
  double scale = 0;           // metres per pixel; 0 keeps the frame's
  int level = -1;             // a draw level; -1 keeps the frame's
  int width = 800;
  int height = 480;
  int bitsPerPixel = 16;
  double rotation = 0;        // degrees
  bool threeD = false;
  std::string style = "day";  // "day" or "night"
  std::vector<tagLonLat> route;
};

struct RenderResult {
  std::vector<std::uint8_t> png;
  tagLonLat center{0, 0};
  double scale = 0;
  int level = -1;
  double rotation = 0;
  tagLonLat min{0, 0};  // the geographic bound of the view
  tagLonLat max{0, 0};
};

class MapRenderer {
 public:
  explicit MapRenderer(const DataSet& data);

  // Draws the view; throws a usage error for an unknown style or area and a job error
  // when the map service cannot create or draw the image.
  RenderResult Render(const ViewRequest& request);
  // The scale of each draw level of the map service, level 0 first.
  std::vector<double> LevelScales();

 private:
  const DataSet& data_;
};

}  // namespace QxMap

#endif  // QXMAP_MAP_RENDERER_H
