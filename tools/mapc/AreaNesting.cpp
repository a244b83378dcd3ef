// Nesting of the administrative areas.
#include "AreaNesting.h"

#include <algorithm>
#include <utility>

#include "LabelPoint.h"
#include "MapFormat.h"
#include "Rings.h"

namespace QxHost {

void AreaNesting::Add(int level, const std::string& name, std::int64_t osmId, Geometry rings) {
  AdminArea area;
  area.level = level;
  area.name = name;
  area.osmId = osmId;
  area.box = FixedBounds::Of(rings.points);
  area.label = LabelPoint::Of(rings);
  area.size = Geodesy::Area(rings);
  area.rings = std::move(rings);
  areas_.push_back(std::move(area));
}

void AreaNesting::Build(const std::string& name, const FixedBounds& bounds) {
  std::sort(areas_.begin(), areas_.end(), [](const AdminArea& a, const AdminArea& b) {
    if (a.level != b.level) return a.level < b.level;
    if (a.name != b.name) return a.name < b.name;
    return a.osmId < b.osmId;
  });
  // Codes beyond the format's range are dropped with their areas: a file holds at most
  // kMaxLocalAreaCode areas.
  if (areas_.size() > kMaxLocalAreaCode - 1) areas_.resize(kMaxLocalAreaCode - 1);
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    areas_[i].code = static_cast<std::uint32_t>(i + 2);
  }
  // Areas are sorted by level: the candidates of area i are the areas before it.
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    AdminArea& area = areas_[i];
    const AdminArea* best = nullptr;
    for (std::size_t j = 0; j < i && areas_[j].level < area.level; ++j) {
      const AdminArea& candidate = areas_[j];
      if (!candidate.box.Contains(area.label)) continue;
      if (best != nullptr && candidate.size >= best->size) continue;
      if (Rings::Hold(candidate.rings, area.label)) best = &candidate;
    }
    area.parent = best != nullptr ? best->code : kRootAreaCode;
  }
  AdminArea root;
  root.code = kRootAreaCode;
  root.parent = 0;
  root.level = 0;
  root.name = name;
  root.box = bounds;
  root.label = FixedPoint{
      static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.minLon) + bounds.maxLon) / 2),
      static_cast<std::int32_t>((static_cast<std::int64_t>(bounds.minLat) + bounds.maxLat) / 2)};
  areas_.insert(areas_.begin(), std::move(root));
}

}  // namespace QxHost
