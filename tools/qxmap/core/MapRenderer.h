// Map pictures through the map service: sets up the view on the open data set, draws it
// with DrawToDC into a memory device context and encodes the pixels as PNG. The context
// and the service's map image (with its configuration and caches) are kept for the next
// view of the same size, depth and style.
#ifndef QXMAP_MAP_RENDERER_H
#define QXMAP_MAP_RENDERER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QX_MapData.h>

#include "DataSet.h"

namespace QxMap {

struct ViewRequest {
  enum class Frame { kFit, kCenter, kArea, kBox };
  Frame frame = Frame::kFit;  // the whole data set unless told otherwise
  tagLonLat center{0, 0};
  std::string area;           // an area's name or code
  tagLonLat boxMin{0, 0};     // kBox: the south-west and north-east corners shown
  tagLonLat boxMax{0, 0};
  double scale = 0;           // metres per pixel; 0 keeps the frame's
  int level = -1;             // a draw level; -1 keeps the frame's
  int width = 800;
  int height = 480;
  int bitsPerPixel = 16;
  double rotation = 0;        // degrees
  bool threeD = false;
  std::string style = "day";  // a style the configuration defines
  std::vector<tagLonLat> route;
};

struct RenderResult {
  std::vector<std::uint8_t> png;
  // The drawn pixels as the device context holds them, rows `stride` bytes apart, until
  // EncodeView turns them into the PNG.
  std::vector<std::uint8_t> pixels;
  int stride = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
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
  ~MapRenderer();
  MapRenderer(const MapRenderer&) = delete;
  MapRenderer& operator=(const MapRenderer&) = delete;

  // Draws the view and encodes it (Draw, then EncodeView).
  RenderResult Render(const ViewRequest& request);
  // Draws the view and copies its pixels into the result, its PNG left empty; throws a
  // usage error for an unknown style or area and a job error when the map service
  // cannot create or draw the image.
  RenderResult Draw(const ViewRequest& request);
  // The scale of each draw level of the map service, level 0 first.
  std::vector<double> LevelScales();

 private:
  class MemoryDC;
  // Makes the context and the service's image for the request's size, depth and style,
  // unless those made last still serve it; throws a job error when they cannot be made.
  void Prepare(const ViewRequest& request);

  const DataSet& data_;
  std::unique_ptr<MemoryDC> dc_;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
  std::string style_;
  // The map service is one per process: the image this renderer made is still the
  // service's only while no other creation came after it.
  unsigned long creation_ = 0;
};

// Encodes the result's pixels as its PNG and lets the pixels go; needs no map service,
// so it may run while another view is drawn. Throws a job error when encoding fails.
void EncodeView(RenderResult& result);

}  // namespace QxMap

#endif  // QXMAP_MAP_RENDERER_H
