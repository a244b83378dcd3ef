// Gathering the soak's pools through the query center, one map file at a time.
#include "SoakData.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace QxSoak {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigName = "map.cfg";
constexpr const char* kMapExtension = ".qxm";
constexpr const char* kLeads = "spona";  // streets, places, points of interest, other, areas
// Room of the engine's output texts, terminating zero included.
constexpr int kTextRoom = 256;
constexpr int kAttrFirstRoom = 6;
constexpr int kAttrNameRoom = 21;
constexpr int kAttrValueRoom = 301;
// How much of each file the pools keep: enough variety for a long run, gathered in a few
// seconds also under the sanitizers.
constexpr std::size_t kNamesPerLead = 150;
constexpr std::size_t kStreetsCrossed = 40;
constexpr std::size_t kCrossingsPerStreet = 6;
constexpr std::size_t kNumbersPerFile = 150;
constexpr std::size_t kAreasPerFile = 300;
constexpr std::size_t kMaxWalk = 100000;
constexpr int kAreaDepth = 8;
constexpr unsigned short kChildRoom = 512;
constexpr unsigned short kAreaIdRoom = 16;
constexpr unsigned long kRootLocalCode = 1;
constexpr int kWholeName = 0;
constexpr tagLonLat kWorldMin{-180.0, -90.0};
constexpr tagLonLat kWorldMax{180.0, 90.0};

// Every `step`-th item, so that a pool spreads over the whole of a long list.
template <typename T>
std::vector<T> Spread(const std::vector<T>& items, std::size_t keep) {
  if (items.size() <= keep) return items;
  std::vector<T> kept;
  for (std::size_t i = 0; i < keep; ++i) kept.push_back(items[i * items.size() / keep]);
  return kept;
}

// A house number as the geocoder takes it: its digits, and the written form when more
// follows them (8a); false for forms such as 12-14 or 3;5 that name no single number.
bool ParseHouseNumber(const std::string& text, int& number, std::string& written) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) != 0) ++digits;
  if (digits == 0 || digits > 6) return false;
  const std::string rest = text.substr(digits);
  if (rest.size() > 1 || (rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0])) == 0)) {
    return false;
  }
  number = std::atoi(text.substr(0, digits).c_str());
  written = rest.empty() ? std::string() : text;
  return number > 0;
}

}  // namespace

std::string SoakData::FileList() const {
  std::string list;
  for (const MapFileInfo& file : files_) {
    if (!list.empty()) list += ',';
    list += file.name;
  }
  return list;
}

bool SoakData::Load(const std::string& folder, std::string& error) {
  std::error_code ec;
  configFile_ = (fs::path(folder) / kConfigName).string();
  if (!fs::is_regular_file(configFile_, ec)) {
    error = "no " + std::string(kConfigName) + " in " + folder;
    return false;
  }
  dataDir_ = folder;
  if (dataDir_.empty() || dataDir_.back() != '/') dataDir_ += '/';
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == kMapExtension && entry.is_regular_file(ec)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    error = "no map files (*" + std::string(kMapExtension) + ") in " + folder;
    return false;
  }
  for (const std::string& name : names) files_.push_back({name, dataDir_ + name, {0, 0}, {0, 0}});
  for (std::size_t file = 0; file < files_.size(); ++file) {
    if (!GatherFile(file, error)) return false;
  }
  Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY).Destroy();
  std::sort(categories_.begin(), categories_.end());
  categories_.erase(std::unique(categories_.begin(), categories_.end()), categories_.end());
  if (names_.empty()) {
    error = "the data set has no search objects";
    return false;
  }
  return true;
}

bool SoakData::GatherFile(std::size_t file, std::string& error) {
  MapFileInfo& info = files_[file];
  Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY);
  center.Destroy();
  if (center.Create(configFile_.c_str(), "", dataDir_.c_str(), info.name.c_str()) != 1 ||
      center.GetMapFile().GetBound(info.min, info.max) <= 0) {
    error = "cannot open " + info.path + " through the map data center";
    return false;
  }
  Velmor::CGeocoder& geo = center.GetGeocoder();
  Velmor::CMapReader& reader = center.GetMapReader();
  Velmor::CRoam& roam = center.GetRoam();
  char text[kTextRoom];
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};

  // Search objects by type, each found again by its exact name.
  std::vector<std::string> streets;
  for (const char* lead = kLeads; *lead != '\0'; ++lead) {
    std::vector<std::string> listed;
    if (geo.StartListObject(*lead, "", kWorldMin, kWorldMax, "") > 0) {
      while (geo.NextListObject(text, kTextRoom, position, id) > 0) listed.push_back(text);
    }
    for (const std::string& name : Spread(listed, kNamesPerLead)) {
      if (geo.ObjectPosition(*lead, name.c_str(), kWorldMin, kWorldMax, "", position, id, "") == 1) {
        names_.push_back({*lead, name, file});
        if (*lead == 's') streets.push_back(name);
      }
    }
  }

  // Crossings, each found again by its two streets.
  for (const std::string& street : Spread(streets, kStreetsCrossed)) {
    std::vector<std::string> others;
    if (geo.ListCross(street.c_str(), kWorldMin, kWorldMax, "", "") > 0) {
      while (others.size() < kCrossingsPerStreet && geo.NextCross(text, kTextRoom, position) > 0) {
        others.push_back(text);
      }
    }
    for (const std::string& other : others) {
      if (geo.CrossPosition(street.c_str(), kWorldMin, kWorldMax, other.c_str(), "", position, "") == 1) {
        crossings_.push_back({street, other, file});
      }
    }
  }

  // The whole walk once: the categories, and the address points with their streets.
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  char first[kAttrFirstRoom], key[kAttrNameRoom], value[kAttrValueRoom];
  tagLonLat* points = nullptr;
  std::set<std::string> categories;
  std::vector<HouseNumber> numbers;
  reader.CatLimit(0, nullptr);
  reader.Reset();
  for (std::size_t walked = 0; walked < kMaxWalk; ++walked) {
    if (reader.NextFeature(name, category, ref, id, points) <= 0) break;
    categories.insert(category);
    if (std::string(category) != "addr.point") continue;
    std::string street;
    while (reader.NextAttr(first, key, value) > 0) {
      if (std::string(key) == "addr:street") street = value;
    }
    HouseNumber number{street, 0, std::string(), file};
    if (!street.empty() && ParseHouseNumber(ref, number.number, number.written)) {
      numbers.push_back(number);
    }
  }
  categories_.insert(categories_.end(), categories.begin(), categories.end());
  // Numbers at the ends of the streets' house-number ranges, most of them address points.
  for (const std::string& street : Spread(streets, kStreetsCrossed)) {
    if (geo.ListStreetNumRange(street.c_str(), kWorldMin, kWorldMax, "", "") <= 0) continue;
    unsigned long low = 0, high = 0, parity = 0, segment = 0;
    while (geo.NextStreetNumRange(low, high, parity, segment) > 0) {
      for (unsigned long end : {low, high}) {
        if (end > 0 && end < 1000000) numbers.push_back({street, static_cast<int>(end), std::string(), file});
      }
    }
  }
  std::size_t kept = 0;
  for (const HouseNumber& number : Spread(numbers, kNumbersPerFile * 2)) {
    if (kept >= kNumbersPerFile) break;
    const char* written = number.written.empty() ? nullptr : number.written.c_str();
    if (geo.StreetNumPosition(number.street.c_str(), kWorldMin, kWorldMax, written, number.number,
                              position, "") == 1) {
      numbers_.push_back(number);
      ++kept;
    }
  }

  // Named areas below the file's root, each found again by its name. A fresh file set
  // gives its first file the number 1.
  std::vector<std::pair<unsigned long, int>> pending{{(1ul << 24) | kRootLocalCode, 0}};
  std::vector<unsigned long> children(kChildRoom);
  std::size_t areas = 0;
  while (!pending.empty() && areas < kAreasPerFile) {
    const auto [code, depth] = pending.back();
    pending.pop_back();
    unsigned long level = 0;
    char areaName[kTextRoom] = {0};
    if (roam.GetAdaAttr(code, level, position, areaName) > 0 && areaName[0] != '\0') {
      unsigned long codes[kAreaIdRoom] = {0};
      if (roam.GetAdaID(areaName, codes, kAreaIdRoom, kWholeName) > 0) {
        areas_.push_back({areaName, file});
        ++areas;
      }
    }
    if (depth >= kAreaDepth) continue;
    unsigned short left = 0;
    const int written = roam.ChildrenAda(code, children.data(), kChildRoom, left);
    for (int i = 0; i < written; ++i) pending.push_back({children[static_cast<std::size_t>(i)], depth + 1});
  }
  return true;
}

}  // namespace QxSoak
