// The open map data set: resolves qxmap's --data argument to a configuration file, a data
// folder and a list of map files, and opens them in the map data center that the map
// service draws from (type 1), as an application on the device does.
#ifndef QXMAP_DATA_SET_H
#define QXMAP_DATA_SET_H

#include <string>
#include <vector>

#include <QX_MapData.h>

namespace QxMap {

class DataSet {
 public:
  // Opens `data`: a data-set folder (its map.cfg and every *.qxm in the folder named by
  // the path of its [dataset] section, in name order), a single map file (with the
  // sample data set's map.cfg), or, when empty, the sample data set. A map file that
  // cannot be opened is left out and named with its reason on standard error; throws a
  // job error naming what is missing, or the reason of the one file when none opens.
  void Open(const std::string& data);

  Velmor::CDORVCenter& Center() const;
  // The configuration file that the center and the map service are configured from.
  const std::string& ConfigFile() const { return configFile_; }
  // The folder that holds the configuration file: its styles and other files.
  const std::string& Folder() const { return folder_; }
  // The map files opened, full paths in list order.
  const std::vector<std::string>& MapFiles() const { return mapFiles_; }
  // The map files left out, full paths, each with the reason it could not be opened.
  struct Unopened {
    std::string path;
    std::string reason;
  };
  const std::vector<Unopened>& UnopenedFiles() const { return unopened_; }
  // The data set as the user named it ("sample" for the sample data set).
  const std::string& Label() const { return label_; }

 private:
  std::string configFile_;
  std::string folder_;
  std::vector<std::string> mapFiles_;
  std::vector<Unopened> unopened_;
  std::string label_;
};

}  // namespace QxMap

#endif  // QXMAP_DATA_SET_H
