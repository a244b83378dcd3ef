// The features of one drawing or pick: read from the map files in the view's boxes,
// matched to their style entries, put on the view's ground plane and held within the hold
// limits, the least important let go first when a view holds more.
#ifndef QX_HOST_VIEW_FEATURES_H
#define QX_HOST_VIEW_FEATURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "Camera.h"
#include "FeatureSource.h"
#include "FixedBounds.h"
#include "RenderRequest.h"
#include "Style.h"

namespace QxHost {

class ViewFeatures {
 public:
  // One feature held: its style entry and its points (ground plane) and rings in the
  // shared arrays.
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
    std::uint32_t text;  // index into Texts(), or kNoText
  };
  static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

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

  // Reads the features of the `count` boxes (one, or two for a view across ±180) that
  // the level and the switches draw, with the texts of those it labels; a pick reads
  // features of any size and no texts.
  void Collect(const RenderRequest& request, const LevelSettings& level,
               const FixedBounds* boxes, int count, bool forPicking);
  void Clear();

  const std::vector<Item>& Items() const { return items_; }
  const std::vector<GroundPoint>& Points() const { return points_; }
  const std::vector<std::uint32_t>& Rings() const { return rings_; }
  const std::vector<std::string>& Texts() const { return texts_; }
  // The least priority among the features held (128 when none).
  int LeastPriority() const;

  FeatureSource& Source() { return source_; }
  // To be called whenever the style behind RenderRequest::style changes.
  void StyleChanged() { ++styleSerial_; }

 private:
  // Lets go of the features below the least priority at which those kept take at most
  // half of each hold limit; returns that priority, the new floor of the collection.
  int Shed(int floor);
  // The style entry of each category code of a file (-1: not drawn).
  const std::vector<int>& StylesOf(const RenderRequest& request, int file);

  FeatureSource source_;
  std::vector<Item> items_;
  std::vector<GroundPoint> points_;
  std::vector<std::uint32_t> rings_;
  std::vector<std::string> texts_;
  std::size_t maxFeatures_ = kMaxHeldFeatures;
  std::size_t maxPoints_ = kMaxHeldPoints;
  // Category code to style entry per file, for the style and source generation below.
  std::vector<std::vector<int>> styleOfCode_;
  const Style* stylesFor_ = nullptr;
  std::uint64_t stylesGeneration_ = 0;
  std::uint64_t styleSerial_ = 0;
  std::uint64_t stylesSerial_ = ~0ull;
};

}  // namespace QxHost

#endif  // QX_HOST_VIEW_FEATURES_H
