// Reading, styling and holding the features of a view.
#include "ViewFeatures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Geodesy.h"
#include "MapFormat.h"

namespace QxHost {
namespace {

// Turns the features read for a view's boxes into flat arrays that a drawing or pick walks.
// Collect hands Query a filter and a visitor: the filter finds the style entry through StylesOf,
// and the visitor appends an Item whose offsets lead into the shared point, ring and text arrays.
// When a hold limit is reached, Shed packs the four arrays in place and raises the priority floor
// for the rest of the reading. Offsets therefore hold only until the next Collect or Clear.
constexpr int kMaxPriority = FeatureSource::kMaxPriority;
// Lines and areas smaller than this on the screen (in both directions) are not drawn.
constexpr double kMinFeaturePixels = 0.6;

}  // namespace

// Clearing a vector keeps its capacity, so the next collection reuses the storage. The style table
// stays, since it depends on the style and the files and not on the view.
void ViewFeatures::Clear() {
  items_.clear();
  points_.clear();
  rings_.clear();
  texts_.clear();
}

// Builds a file's row on its first use and keeps it until the style or the source generation
// changes. The returned reference lasts only until the next call, which may resize or clear the
// table.
const std::vector<int>& ViewFeatures::StylesOf(const RenderRequest& request, int file) {
  // The serial catches a style edited behind an unchanged pointer. It starts unequal to
  // stylesSerial_, so the first call clears the table.
  if (stylesSerial_ != styleSerial_ || stylesFor_ != request.style ||
      stylesGeneration_ != source_.Generation()) {
    styleOfCode_.clear();
    stylesSerial_ = styleSerial_;
    stylesFor_ = request.style;
    stylesGeneration_ = source_.Generation();
  }
  // An index out of range falls back to row 0; a negative one would otherwise become a huge size
  // in the resize below.
  if (file < 0 || file > kMaxOpenFiles) file = 0;
  if (styleOfCode_.size() <= static_cast<std::size_t>(file)) styleOfCode_.resize(file + 1);
  std::vector<int>& styles = styleOfCode_[static_cast<std::size_t>(file)];
  if (styles.empty()) {
    const std::vector<std::string>& names = source_.Categories(*request.files, file);
    // Categories() may have prepared the statements again.
    if (stylesGeneration_ != source_.Generation()) return StylesOf(request, file);
    // The extra entry keeps the row of a file without categories from being empty, which would
    // mean not built yet. Three names give four entries, the last one -1.
    styles.assign(names.size() + 1, -1);
    for (std::size_t code = 0; code < names.size(); ++code) {
      if (!names[code].empty()) styles[code] = request.style->Match(names[code]);
    }
  }
  return styles;
}

void ViewFeatures::Collect(const RenderRequest& request, const LevelSettings& level,
                           const FixedBounds* boxes, int count, bool forPicking) {
  Clear();
  const Camera& camera = *request.camera;
  const Style& style = *request.style;
  const double scale = camera.Scale();
  const DrawSwitches& on = request.switches;
  const bool layerPoints = on.points && (level.layers & kLayerPoints);
  const bool layerLines = on.lines && (level.layers & kLayerLines);
  const bool layerAreas = on.areas && (level.layers & kLayerAreas);
  const bool layerLight = on.light && (level.layers & kLayerLight);
  const bool layerAda = on.ada && (level.layers & kLayerAda);
  // Pixels per fixed-point unit, for the size test of the flat view.
  const double pxPerUnit = Geodesy::kMetresPerDegree / kCoordScale / scale;
  // A degree of longitude narrows with the cosine of the latitude, to half at 60 degrees; the
  // centre of the view stands for all of it.
  const double cosLat = std::cos(camera.CenterLat() * Geodesy::kPi / 180.0);
  const std::vector<int>* styles = nullptr;
  int stylesFile = -1;
  int styleIndex = -1;
  bool isAda = false;

  // Raised past the level's least priority when the view holds more than the limits.
  int floor = level.minPriority;
  // Sees `floor` by reference, so a floor raised by the visitor acts at once on the features still
  // to come. It leaves styleIndex behind for the visitor, which must therefore run before another
  // feature is filtered.
  auto filter = [&](const DrawFeature& f) {
    if (f.priority < floor) return false;
    if (f.file != stylesFile) {
      styles = &StylesOf(request, f.file);
      stylesFile = f.file;
    }
    if (f.category < 0 || static_cast<std::size_t>(f.category) >= styles->size()) return false;
    styleIndex = (*styles)[static_cast<std::size_t>(f.category)];
    if (styleIndex < 0) return false;
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
    isAda = s.ada;
    if (scale > s.maxScale) return false;
    if (s.light && !layerLight) return false;
    if (isAda && !layerAda) return false;
    switch (f.kind) {
      case kKindPoint:
        if (!layerPoints) return false;
        break;
      case kKindLine:
        // Lines and areas of an ada style are drawn under the ada switch alone, even when their
        // own layer is off; points get no such exception.
        if (!layerLines && !isAda) return false;
        break;
      case kKindArea:
        if (!layerAreas && !isAda) return false;
        break;
      default:
        return false;
    }
    if (f.kind != kKindPoint && !camera.Is3D() && !forPicking) {
      const double w = (static_cast<double>(f.box.maxLon) - f.box.minLon) * pxPerUnit * cosLat;
      const double h = (static_cast<double>(f.box.maxLat) - f.box.minLat) * pxPerUnit;
      // Both directions must be small: a box of 0.5 by 0.2 pixels is dropped, one of 0.5 by 30 is
      // kept.
      if (w < kMinFeaturePixels && h < kMinFeaturePixels) return false;
    }
    return true;
  };
  auto visit = [&](const DrawFeature& f, const Geometry& g) {
    Item item;
    item.style = styleIndex;
    item.kind = f.kind;
    item.priority = f.priority;
    item.flags = f.flags;
    item.layer = f.layer;
    item.file = f.file;
    item.id = f.id;
    // The offsets are taken before anything is appended. The number of points is not stored, as it
    // is the sum of the item's ring sizes.
    item.pointFirst = static_cast<std::uint32_t>(points_.size());
    item.ringFirst = static_cast<std::uint32_t>(rings_.size());
    item.ringCount = static_cast<std::uint32_t>(g.ringSizes.size());
    item.text = kNoText;
    for (const FixedPoint& p : g.points) points_.push_back(camera.FixedToGround(p.lon, p.lat));
    rings_.insert(rings_.end(), g.ringSizes.begin(), g.ringSizes.end());
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
    const std::string& text = f.name.empty() ? f.ref : f.name;
    if (!forPicking && s.hasText && !text.empty() && scale <= s.labelMaxScale &&
        f.priority >= level.labelPriority) {
      item.text = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(text);
    }
    items_.push_back(item);
    // Tested after the append, so the points can pass their limit by part of one feature before
    // Shed runs.
    if (items_.size() >= maxFeatures_ || points_.size() >= maxPoints_) {
      floor = Shed(floor);
      // One priority alone fills the limits: nothing more is read.
      if (items_.size() >= maxFeatures_ || points_.size() >= maxPoints_) floor = kMaxPriority + 1;
    }
  };
  // A feature that meets both boxes of a view across ±180 is held once.
  std::vector<std::pair<int, std::int64_t>> inBoth;
  int b = 0;
  auto once = [&](const DrawFeature& f) {
    if (!filter(f)) return false;
    if (count < 2) return true;
    const std::pair<int, std::int64_t> key{f.file, f.id};
    if (b == 0) {
      // With boxes 170..180 and -180..-170, a feature spanning -180..180 is noted in the first
      // pass and refused in the second. One at -175..-172 ends west of the first box and needs no
      // search.
      if (f.box.minLon <= boxes[1].maxLon) inBoth.push_back(key);
      return true;
    }
    return f.box.maxLon < boxes[0].minLon ||
           std::find(inBoth.begin(), inBoth.end(), key) == inBoth.end();
  };
  for (b = 0; b < count; ++b) {
    source_.Query(*request.files, boxes[b], level.minPriority, once, visit);
  }
}

// Counts features and points per priority, picks the new floor from the counts, then moves the
// kept items forward in one pass.
int ViewFeatures::Shed(int floor) {
  constexpr int kLevels = kMaxPriority + 1;
  std::size_t features[kLevels] = {};
  std::size_t points[kLevels] = {};
  auto levelOf = [](int priority) { return std::max(0, std::min(kMaxPriority, priority)); };
  auto pointsOf = [this](const Item& item) {
    std::size_t n = 0;
    for (std::uint32_t r = 0; r < item.ringCount; ++r) n += rings_[item.ringFirst + r];
    return n;
  };
  for (const Item& item : items_) {
    ++features[levelOf(item.priority)];
    points[levelOf(item.priority)] += pointsOf(item);
  }
  // From the most important down, while the kept features fit in half of each limit; the
  // floor rises by one priority at least, so that every shedding lets some go.
  int least = kLevels;
  std::size_t keptFeatures = 0;
  std::size_t keptPoints = 0;
  // With a limit of 100 features and 10, 30 and 20 of them at priorities 127, 126 and 125, the
  // sums are 10, 40 and 60; 60 is over half the limit, so the new floor is 126.
  while (least - 1 > floor) {
    const int next = least - 1;
    if (keptFeatures + features[next] > maxFeatures_ / 2 ||
        keptPoints + points[next] > maxPoints_ / 2) {
      break;
    }
    keptFeatures += features[next];
    keptPoints += points[next];
    least = next;
  }
  // When not even the top priority fits in half, it is kept whole, and Collect tests the limits
  // again.
  least = std::min(least, kMaxPriority);
  std::size_t outItem = 0;
  std::size_t outPoint = 0;
  std::size_t outRing = 0;
  std::size_t outText = 0;
  // Items lie in the order of their data, so a write position never passes the read position and
  // no second buffer is needed.
  for (const Item& in : items_) {
    if (levelOf(in.priority) < least) continue;
    Item item = in;
    // Counted before the rings move, because the count is summed from the ring sizes at their old
    // place.
    const std::size_t n = pointsOf(in);
    std::copy(points_.begin() + in.pointFirst, points_.begin() + in.pointFirst + n,
              points_.begin() + outPoint);
    std::copy(rings_.begin() + in.ringFirst, rings_.begin() + in.ringFirst + in.ringCount,
              rings_.begin() + outRing);
    item.pointFirst = static_cast<std::uint32_t>(outPoint);
    item.ringFirst = static_cast<std::uint32_t>(outRing);
    if (in.text != kNoText) {
      // A string moved onto itself would be left with an unspecified value, so a text already in
      // place is not touched.
      if (outText != in.text) texts_[outText] = std::move(texts_[in.text]);
      item.text = static_cast<std::uint32_t>(outText++);
    }
    outPoint += n;
    outRing += in.ringCount;
    items_[outItem++] = item;
  }
  items_.resize(outItem);
  points_.resize(outPoint);
  rings_.resize(outRing);
  texts_.resize(outText);
  return least;
}

int ViewFeatures::LeastPriority() const {
  int least = kMaxPriority + 1;
  for (const Item& item : items_) least = std::min(least, item.priority);
  return least;
}

}  // namespace QxHost
