// Label collisions: a plain list of placed boxes; a map holds a few hundred labels, for
// which a list beats any index.
#include "LabelPlacer.h"

#include <algorithm>

namespace QxHost {
namespace {

// The comparisons are strict, so boxes that merely share an edge do not overlap: one ending at x
// 10 fits beside one starting at 10.
bool Overlap(const LabelBox& a, const LabelBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

void LabelPlacer::Reset(int width, int height, int maxLabels) {
  width_ = width;
  height_ = height;
  // A negative maximum counts as 0, with which Full() holds from the start and Fits refuses every
  // label.
  maxLabels_ = std::max(0, maxLabels);
  labels_ = 0;
  placed_.clear();
  labelOf_.clear();
  texts_.clear();
  byText_.clear();
}

bool LabelPlacer::Fits(const std::vector<LabelBox>& boxes, const std::string& text,
                       double spacing) const {
  if (Full() || boxes.empty()) return false;
  auto same = byText_.find(text);
  for (const LabelBox& box : boxes) {
    if (box.x0 < 0.0 || box.y0 < 0.0 || box.x1 > width_ || box.y1 > height_) return false;
    for (const LabelBox& other : placed_) {
      if (Overlap(box, other)) return false;
    }
    if (same != byText_.end() && spacing > 0.0) {
      // With spacing 100, a box ending at x 50 widens to 150, so the same text in the same row is
      // refused at 149 but accepted at 150.
      const LabelBox wide{box.x0 - spacing, box.y0 - spacing, box.x1 + spacing, box.y1 + spacing};
      for (const LabelBox& other : same->second) {
        if (Overlap(wide, other)) return false;
      }
    }
  }
  return true;
}

// Nothing is checked here, so the caller asks Fits first. The count rises only after the loop, so
// all boxes of one label share the index of its text.
void LabelPlacer::Place(const std::vector<LabelBox>& boxes, const std::string& text) {
  std::vector<LabelBox>& sameText = byText_[text];
  for (const LabelBox& box : boxes) {
    placed_.push_back(box);
    labelOf_.push_back(labels_);
    sameText.push_back(box);
  }
  texts_.push_back(text);
  ++labels_;
}

}  // namespace QxHost
