// Picking on a map image: the features that the view draws near a point of the image,
// measured in pixels to what is drawn (a line's width and a symbol's size included).
#ifndef QX_HOST_FEATURE_PICKER_H
#define QX_HOST_FEATURE_PICKER_H

#include <cstddef>
#include <vector>

#include "Camera.h"
#include "FeatureId.h"
#include "RenderRequest.h"
#include "ViewFeatures.h"

namespace QxHost {

// A feature found under a point of the image, by its distance in pixels.
struct PickedFeature {
  FeatureRef ref;
  double distance = 0.0;
  int kind = 0;
  int priority = 0;
};

class FeaturePicker {
 public:
  // The features that the view draws within `radius` pixels of the point, nearest first
  // (at equal distance points before lines before areas, then the more important first);
  // at most `capacity`. Reads them into `features`.
  void Nearest(const RenderRequest& request, const PixelPoint& point, double radius,
               std::size_t capacity, ViewFeatures& features, std::vector<PickedFeature>& out);

 private:
  std::vector<PixelPoint> pixels_;  // scratch, kept from one pick to the next
};

}  // namespace QxHost

#endif  // QX_HOST_FEATURE_PICKER_H
