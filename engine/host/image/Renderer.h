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
#include "FeaturePicker.h"
#include "FeatureSource.h"
#include "LabelDrawer.h"
#include "MapData/XEL_Types.h"
#include "PathClip.h"
#include "RenderRequest.h"
#include "Style.h"
#include "Surface.h"
#include "ViewFeatures.h"

namespace QxHost {

class Renderer {
 public:
  void Draw(Surface& surface, const RenderRequest& request);
  // The boxes of the labels of the last drawing.
  const std::vector<LabelBox>& Labels() const { return labels_.Boxes(); }
  const std::vector<int>& LabelOf() const { return labels_.LabelOf(); }
  int LabelCount() const { return labels_.Count(); }
  const std::vector<std::string>& LabelTexts() const { return labels_.Texts(); }
  // The cache of label shapes, kept from one drawing to the next.
  GlyphCache& Glyphs() { return labels_.Glyphs(); }
  // The features that the view draws within `radius` pixels of the point, nearest first
  // (at equal distance points before lines before areas); at most `capacity`.
  void Nearest(const RenderRequest& request, const PixelPoint& point, double radius,
               std::size_t capacity, std::vector<PickedFeature>& out) {
    picker_.Nearest(request, point, radius, capacity, features_, out);
  }

  // A line through geographic positions, drawn onto the image as it is: width in pixels,
  // style 0 solid, 1 dashed, 2 dotted. False when nothing could be drawn.
  static bool DrawPolyline(Surface& surface, const Camera& camera, const tagLonLat* points,
                           int count, double width, const Color& color, int style);
  // A filled polygon with an outline of `width` pixels (0: none).
  static bool DrawPolygon(Surface& surface, const Camera& camera, const tagLonLat* points,
                          int count, double width, const Color& fill, const Color& outline);

  // The most features and points one drawing (or pick) holds (ViewFeatures).
  static constexpr std::size_t kMaxHeldFeatures = ViewFeatures::kMaxHeldFeatures;
  static constexpr std::size_t kMaxHeldPoints = ViewFeatures::kMaxHeldPoints;
  void SetHoldLimits(std::size_t features, std::size_t points) {
    features_.SetHoldLimits(features, points);
  }
  // What the last drawing held: features, points and the least priority among them (128
  // when it held none).
  std::size_t HeldFeatures() const { return features_.Items().size(); }
  std::size_t HeldPoints() const { return features_.Points().size(); }
  int HeldLeastPriority() const { return features_.LeastPriority(); }

  FeatureSource& Source() { return features_.Source(); }
  // To be called whenever the style behind RenderRequest::style changes.
  void StyleChanged() { features_.StyleChanged(); }

 private:
  using Item = ViewFeatures::Item;

  void DrawAreas(cairo_t* cr, const RenderRequest& request);
  void DrawLines(cairo_t* cr, const RenderRequest& request);
  void DrawPoints(cairo_t* cr, const RenderRequest& request);
  // The administrative areas of the view's boxes: their fills, or their outlines.
  void DrawAda(cairo_t* cr, const RenderRequest& request, const FixedBounds* boxes, int count,
               bool fills);
  void AppendItemRings(cairo_t* cr, const Camera& camera, const Item& item);

  ViewFeatures features_;
  LabelDrawer labels_;
  FeaturePicker picker_;
  PathClip clip_;
  std::vector<std::uint32_t> order_;
  std::vector<AreaShape> adaShapes_;
};

}  // namespace QxHost

#endif  // QX_HOST_RENDERER_H
