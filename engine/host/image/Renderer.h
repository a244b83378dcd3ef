// Draws a map image: the features in view from the open map files, layer by layer in the
// order of a printed map (areas, lines with casings under fills and bridges over, points,
// labels), the administrative areas in their colours and the application's overlay.
#ifndef QX_HOST_RENDERER_H
#define QX_HOST_RENDERER_H

#include <cstdint>
#include <string>
#include <vector>

#include "AreaTree.h"
#include "Camera.h"
#include "FeatureId.h"
#include "FeatureSource.h"
#include "GlyphCache.h"
#include "LabelPlacer.h"
#include "MapData/XEL_Types.h"
#include "Style.h"
#include "Surface.h"

namespace QxHost {

// Bits of the drawing option of XelImageDrawMap.
constexpr unsigned kDrawNoLabels = 1;   // a quick drawing, for instance while panning
constexpr unsigned kDrawNoOverlay = 2;  // leave out the application's overlay

// The layers the application has switched on (SetDrawPoint, ...).
struct DrawSwitches {
  bool points = true;
  bool lines = true;
  bool areas = true;
  bool light = true;
  bool ada = true;
};

struct RenderRequest {
  const Camera* camera = nullptr;
  const Style* style = nullptr;
  FileSet* files = nullptr;
  AreaTree* areas = nullptr;  // null: no administrative areas
  DrawSwitches switches;
  int maxLabels = 0;
  unsigned option = 0;
  XEL_OVERLAY_CALLBACK overlay = nullptr;
  void* overlayParam = nullptr;
};

// A feature found under a point of the image, by its distance in pixels.
struct PickedFeature {
  FeatureRef ref;
  double distance = 0.0;
  int kind = 0;
  int priority = 0;
};

class Renderer {
 public:
  void Draw(Surface& surface, const RenderRequest& request);
  // The boxes of the labels of the last drawing.
  const std::vector<LabelBox>& Labels() const { return placer_.Placed(); }
  const std::vector<int>& LabelOf() const { return placer_.LabelOf(); }
  int LabelCount() const { return placer_.Labels(); }
  // The features that the view draws within `radius` pixels of the point, nearest first
  // (at equal distance points before lines before areas); at most `capacity`.
  void Nearest(const RenderRequest& request, const PixelPoint& point, double radius,
               std::size_t capacity, std::vector<PickedFeature>& out);

  // A line through geographic positions, drawn onto the image as it is: width in pixels,
  // style 0 solid, 1 dashed, 2 dotted. False when nothing could be drawn.
  static bool DrawPolyline(Surface& surface, const Camera& camera, const tagLonLat* points,
                           int count, double width, const Color& color, int style);
  // A filled polygon with an outline of `width` pixels (0: none).
  static bool DrawPolygon(Surface& surface, const Camera& camera, const tagLonLat* points,
                          int count, double width, const Color& fill, const Color& outline);

  // The most features and points one drawing (or pick) holds: past either, the least
  // important features read so far are let go and no feature below them is read any
  // more, so that a crowded view keeps its most important features everywhere and its
  // storage stays bounded whatever the data in view.
  static constexpr std::size_t kMaxHeldFeatures = 1u << 18;
  static constexpr std::size_t kMaxHeldPoints = 1u << 21;
  void SetHoldLimits(std::size_t features, std::size_t points) {
    maxFeatures_ = features;
    maxPoints_ = points;
  }
  // What the last drawing held: features, points and the least priority among them (128
  // when it held none).
  std::size_t HeldFeatures() const { return items_.size(); }
  std::size_t HeldPoints() const { return points_.size(); }
  int HeldLeastPriority() const;

  FeatureSource& Source() { return source_; }
  // To be called whenever the style behind RenderRequest::style changes.
  void StyleChanged() { ++styleSerial_; }

 private:
  struct Item {
    int style;
    int kind;
    int priority;
    int flags;
    int layer;
    int file;
    std::int64_t id;
    std::uint32_t pointFirst;
    std::uint32_t ringFirst;
    std::uint32_t ringCount;
    std::uint32_t text;  // index into texts_, or kNoText
    bool place;          // a place.* point: its name is set in bold
  };
  static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

  void Collect(const RenderRequest& request, const FixedBounds& rect, bool forPicking);
  // Lets go of the features below the least priority at which those kept take at most
  // half of each hold limit; returns that priority, the new floor of the collection.
  int Shed(int floor);
  const std::vector<int>& StylesOf(const RenderRequest& request, int file);
  void DrawAreas(cairo_t* cr, const RenderRequest& request);
  void DrawLines(cairo_t* cr, const RenderRequest& request);
  void DrawPoints(cairo_t* cr, const RenderRequest& request);
  void DrawAda(cairo_t* cr, const RenderRequest& request, const FixedBounds& rect, bool fills);
  void DrawLabels(cairo_t* cr, const RenderRequest& request, const LevelSettings& level);
  void DrawAdaLabels(cairo_t* cr, const RenderRequest& request);
  void AppendItemRings(cairo_t* cr, const Camera& camera, const Item& item);

  FeatureSource source_;
  GlyphCache glyphs_;
  LabelPlacer placer_;
  std::vector<Item> items_;
  std::vector<GroundPoint> points_;
  std::vector<std::uint32_t> rings_;
  std::vector<std::string> texts_;
  std::vector<std::uint32_t> order_;
  std::vector<AreaShape> adaShapes_;
  // Category code to style entry per file, for the style and source generation below.
  std::vector<std::vector<int>> styleOfCode_;
  const Style* stylesFor_ = nullptr;
  std::uint64_t stylesGeneration_ = 0;
  std::uint64_t styleSerial_ = 0;
  std::uint64_t stylesSerial_ = ~0ull;
  LevelSettings level_;
  std::size_t maxFeatures_ = kMaxHeldFeatures;
  std::size_t maxPoints_ = kMaxHeldPoints;
  // Scratch space of ring clipping, kept from one drawing to the next.
  std::vector<GroundPoint> groundTmp_;
  std::vector<PixelPoint> pixelTmp_;
  std::vector<PixelPoint> clipTmp_;
};

}  // namespace QxHost

#endif  // QX_HOST_RENDERER_H
