// Where labels may go: the boxes of the labels placed so far in one drawing, so that no
// two overlap and none leaves the image, up to a number of labels.
#ifndef QX_HOST_LABEL_PLACER_H
#define QX_HOST_LABEL_PLACER_H

#include <string>
#include <unordered_map>
#include <vector>

namespace QxHost {

// An axis-parallel box in image pixels; for a turned label, the box around it.
struct LabelBox {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

class LabelPlacer {
 public:
  // Starts a drawing of width x height pixels with room for `maxLabels` labels.
  void Reset(int width, int height, int maxLabels);
  bool Full() const { return labels_ >= maxLabels_; }
  // True when every box of a label lies within the image and meets no placed label's
  // boxes; `text` is not placed again within `spacing` pixels of an earlier label of the
  // same text. A label has one box, or one per glyph when it follows a curve.
  bool Fits(const std::vector<LabelBox>& boxes, const std::string& text, double spacing) const;
  void Place(const std::vector<LabelBox>& boxes, const std::string& text);
  // The boxes of the labels placed, and the label each belongs to (0, 1, ...).
  const std::vector<LabelBox>& Placed() const { return placed_; }
  const std::vector<int>& LabelOf() const { return labelOf_; }
  int Labels() const { return labels_; }
  // The text of each label placed, by label.
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int maxLabels_ = 0;
  int labels_ = 0;
  std::vector<LabelBox> placed_;
  std::vector<int> labelOf_;
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::vector<LabelBox>> byText_;
};

}  // namespace QxHost

#endif  // QX_HOST_LABEL_PLACER_H
