// The data set a soak runs on: its configuration, its map files with their bounds, and
// pools of queries each map file answers, gathered through the query center before the
// run, one file open at a time, so that the run knows what a file must answer while it is
// open.
#ifndef QX_SOAK_SOAK_DATA_H
#define QX_SOAK_SOAK_DATA_H

#include <cstddef>
#include <string>
#include <vector>

#include <QX_MapData.h>

namespace QxSoak {

struct MapFileInfo {
  std::string name;  // as the library's file list names it
  std::string path;  // the data folder joined with the name
  tagLonLat min{0, 0};
  tagLonLat max{0, 0};
};

// A search object of one file: its leading character and its name.
struct SearchName {
  char lead;
  std::string name;
  std::size_t file;
};

// Two streets of one file that cross.
struct CrossingPair {
  std::string street;
  std::string other;
  std::size_t file;
};

// A house number that a street of one file has at an address point.
struct HouseNumber {
  std::string street;
  int number;
  std::string written;  // as the address writes it, when it carries more than digits
  std::size_t file;
};

// A named administrative area of one file.
struct AreaName {
  std::string name;
  std::size_t file;
};

class SoakData {
 public:
  // Reads the data set in `folder` (its map.cfg and the map files of the sample data set)
  // and gathers the pools; false, with the reason in `error`, when something is missing or
  // a file answers nothing.
  bool Load(const std::string& folder, std::string& error);

  const std::string& ConfigFile() const { return configFile_; }
  // The data folder as the library takes it: ending in a separator.
  const std::string& DataDir() const { return dataDir_; }
  // Every map file in list order, comma-separated, as CDORVCenter::Create takes it.
  std::string FileList() const;

  const std::vector<MapFileInfo>& Files() const { return files_; }
  const std::vector<SearchName>& Names() const { return names_; }
  const std::vector<CrossingPair>& Crossings() const { return crossings_; }
  const std::vector<HouseNumber>& Numbers() const { return numbers_; }
  const std::vector<AreaName>& Areas() const { return areas_; }
  // Category names that features of the data set carry.
  const std::vector<std::string>& Categories() const { return categories_; }

 private:
  bool GatherFile(std::size_t file, std::string& error);

  std::string configFile_;
  std::string dataDir_;
  std::vector<MapFileInfo> files_;
  std::vector<SearchName> names_;
  std::vector<CrossingPair> crossings_;
  std::vector<HouseNumber> numbers_;
  std::vector<AreaName> areas_;
  std::vector<std::string> categories_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_SOAK_DATA_H
