// Opening qxmap's data set through the map data center.
#include "DataSet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <QX_Log4cpp.h>

#include <cstdlib>
#include <iostream>

#include "CliError.h"
#include "FileSniff.h"
#include "MapData/XEL_Files.h"
#include "MapFormat.h"
#include "SampleData.h"

namespace QxMap {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigName = "map.cfg";
constexpr const char* kDiscardLog = "/dev/null";
constexpr const char* kMapExtension = ".qxm";
// The second argument of the area object's configuration: its style, empty for the
// configuration's default; the renderer switches it with the map's style.
constexpr const char* kRoamArg = "";

// Which step of opening failed: the first wrapper left without an engine object.
std::string FailedStep(Velmor::CDORVCenter& center) {
  if (static_cast<XEL_FILES>(center.GetMapFile()) == nullptr) return "the file set";
  if (static_cast<XEL_READER>(center.GetMapReader()) == nullptr) return "the feature reader";
  if (static_cast<XEL_ROAM>(center.GetRoam()) == nullptr) return "the area configuration";
  return "the geocoder configuration";
}

// Why the engine does not open the map file at `path`: empty when it does. The file is
// opened alone in a file set of its own, which is released at once, so that the answer
// is the engine's own and the data set's file set only ever holds files that open.
std::string OpenProblem(const std::string& path) {
  XEL_FILES probe = XelFilesCreate();
  if (probe == nullptr) return "no memory to open it";
  int result = XelFilesOpen(probe, path.c_str(), 1 /* read-only */);
  XelFilesDestroy(probe);
  if (result > 0) return std::string();
  QxHost::FileSniff sniff = QxHost::FileSniff::Of(path);
  switch (result) {
    case QxHost::kErrCannotOpen:
      return "cannot be read";
    case QxHost::kErrVersion:
      // An older file names its cure: its folded names follow an older rule.
      if (sniff.version >= 1 && sniff.version < QxHost::kFormatVersion) {
        return "map format version " + std::to_string(sniff.version) + ", older than this " +
               "engine's " + std::to_string(QxHost::kFormatVersion) + ": compile it again with mapc";
      }
      return "map format version " + std::to_string(sniff.version) + ", this engine reads " +
             std::to_string(QxHost::kFormatVersion);
    case QxHost::kErrNoMemory:
      return "no memory to open it";
    default:
      break;
  }
  if (sniff.kind == QxHost::FileSniff::Kind::kOsmData) {
    return "OpenStreetMap data: compile it with mapc";
  }
  if (sniff.kind == QxHost::FileSniff::Kind::kEmpty) return "an empty file";
  return "truncated or not a map file";
}

std::vector<std::string> MapFilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == kMapExtension && entry.is_regular_file(ec)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Trim(const std::string& text) {
  std::string::size_type b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// The value of "path" in the section "dataset" of a configuration file, where the library
// looks for the listed map files below the data folder; empty when there is none.
std::string DatasetPath(const fs::path& configFile) {
  std::ifstream in(configFile);
  std::string line, section, path;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.find(']') != std::string::npos) {
      section = Trim(line.substr(1, line.find(']') - 1));
      continue;
    }
    std::string::size_type eq = line.find('=');
    if (section == "dataset" && eq != std::string::npos && Trim(line.substr(0, eq)) == "path") {
      path = Trim(line.substr(eq + 1));
      break;
    }
  }
  // The device writes backslashes; the host's folders take slashes.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

Velmor::CDORVCenter& DataSet::Center() const {
  return Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
}

void DataSet::Open(const std::string& data) {
  // The library logs the time and memory of each map image it creates: useful in a log
  // file, noise among a tool's results and errors. QX_LOG4CPP_FILE names a file for them.
  const char* logFile = std::getenv("QX_LOG4CPP_FILE");
  if (logFile == nullptr || *logFile == '\0') log4cpp_SetFile(kDiscardLog);
  // The library opens each listed file as the data folder, the configuration's
  // [dataset] path and the file's name joined.
  fs::path dataFolder;
  bool oneFile = false;
  std::error_code ec;
  if (data.empty()) {
    folder_ = FindSampleData();
    label_ = "sample";
    dataFolder = folder_;
  } else if (fs::is_directory(data, ec)) {
    if (!fs::is_regular_file(fs::path(data) / kConfigName, ec)) {
      throw JobError("data set " + data + " has no " + kConfigName);
    }
    folder_ = data;
    label_ = data;
    dataFolder = data;
  } else if (fs::is_regular_file(data, ec)) {
    // One map file, read with the sample data set's configuration and styles.
    folder_ = FindSampleData();
    label_ = data;
    dataFolder = fs::path(data).parent_path();
    if (dataFolder.empty()) dataFolder = ".";
    oneFile = true;
  } else {
    throw JobError("no data set at " + data);
  }
  configFile_ = (fs::path(folder_) / kConfigName).string();
  fs::path mapPath = DatasetPath(configFile_);
  std::vector<std::string> names;
  if (oneFile) {
    names.push_back(fs::path(data).filename().string());
  } else {
    names = MapFilesIn(dataFolder / mapPath);
    if (names.empty()) {
      throw JobError("no map files (*" + std::string(kMapExtension) + ") in " +
                     (dataFolder / mapPath).lexically_normal().string());
    }
  }

  if (names.size() > static_cast<std::size_t>(QxHost::kMaxOpenFiles)) {
    throw JobError(std::to_string(names.size()) + " map files in " +
                   (dataFolder / mapPath).lexically_normal().string() + ": a data set holds " +
                   std::to_string(QxHost::kMaxOpenFiles) + " at most");
  }
  std::string list;
  mapFiles_.clear();
  unopened_.clear();
  for (const std::string& name : names) {
    // A comma or a blank at either end would change the item that the library reads.
    if (name.find(',') != std::string::npos || name.front() == ' ' || name.back() == ' ') {
      throw JobError("map file name cannot be listed: " + name);
    }
    std::string path = (dataFolder / mapPath / name).lexically_normal().string();
    std::string problem = OpenProblem(path);
    if (!problem.empty()) {
      if (oneFile) throw JobError(path + ": " + problem);
      unopened_.push_back({path, problem});
      std::cerr << "qxmap: " << path << ": " << problem << " (left out)\n";
      continue;
    }
    if (!list.empty()) list += ',';
    list += name;
    mapFiles_.push_back(path);
  }
  if (mapFiles_.empty()) throw JobError("no map file of " + label_ + " could be opened");
  // The library joins the folder and each name, adding its own separator only when the
  // folder does not already end in one.
  std::string folderText = dataFolder.string();
  if (folderText.back() != '/') folderText += '/';

  Velmor::CDORVCenter& center = Center();
  center.Destroy();
  if (!center.Create(configFile_.c_str(), kRoamArg, folderText.c_str(), list.c_str())) {
    throw JobError("cannot open data set " + label_ + ": the engine refused " +
                   FailedStep(center) + " of " + configFile_);
  }
  tagLonLat first{0, 0}, second{0, 0};
  if (center.GetMapFile().GetBound(first, second) <= 0) {
    throw JobError("no map file of " + label_ + " could be opened");
  }
}

}  // namespace QxMap
