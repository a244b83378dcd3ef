// The names of a drawing: where each label goes (beside a point, along a street's
// straightest stretch or following its bends glyph by glyph, in the middle of an area),
// so that no two overlap and one name is not repeated too close, and the drawing of their
// halos and texts; the names of the administrative areas come last.
#ifndef QX_HOST_LABEL_DRAWER_H
#define QX_HOST_LABEL_DRAWER_H

#include <vector>

#include <cairo.h>

#include "AreaTree.h"
#include "GlyphCache.h"
#include "LabelPlacer.h"
#include "RenderRequest.h"
#include "ViewFeatures.h"

namespace QxHost {

class LabelDrawer {
 public:
  // Starts a drawing of width x height pixels with no labels.
  void Reset(int width, int height) { placer_.Reset(width, height, 0); }
  // Labels the features that carry a text, most important first, up to the request's and
  // the level's number of labels.
  void DrawFeatureLabels(cairo_t* cr, const RenderRequest& request, const LevelSettings& level,
                         const ViewFeatures& features);
  // Names the administrative areas drawn, after every feature's label so that they never
  // push a street name away.
  void DrawAreaLabels(cairo_t* cr, const RenderRequest& request,
                      const std::vector<AreaShape>& shapes);

  // The boxes of the labels of the last drawing, and the label each belongs to.
  const std::vector<LabelBox>& Boxes() const { return placer_.Placed(); }
  const std::vector<int>& LabelOf() const { return placer_.LabelOf(); }
  int Count() const { return placer_.Labels(); }
  const std::vector<std::string>& Texts() const { return placer_.Texts(); }
  GlyphCache& Glyphs() { return glyphs_; }

 private:
  GlyphCache glyphs_;
  LabelPlacer placer_;
};

}  // namespace QxHost

#endif  // QX_HOST_LABEL_DRAWER_H
