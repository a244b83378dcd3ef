// Reading the styles of a configuration file through the image library's style reader.
#include "ConfiguredStyles.h"

#include <algorithm>

#include "CliError.h"
#include "ConfigFile.h"
#include "Style.h"
#include "StyleConfig.h"

namespace QxMap {
namespace {

// Finds out which styles a configuration file offers and what they can draw. The constructor
// collects the names from the section headings and settles the default, without loading a style.
// Problem and Undrawn read the file again on each call and load the style through StyleConfig.
constexpr const char* kStylePrefix = "image.";
constexpr const char* kLevelsSection = "image.levels";
constexpr const char* kFallbackStyle = "day";

QxHost::ConfigFile LoadConfig(const std::string& path) {
  QxHost::ConfigFile file;
  std::string error;
  if (!file.Load(path, error)) throw JobError("cannot read " + path + ": " + error);
  return file;
}

}  // namespace

ConfiguredStyles::ConfiguredStyles(const std::string& configFile)
    : configFile_(configFile), defaultName_(kFallbackStyle) {
  QxHost::ConfigFile file = LoadConfig(configFile);
  const std::string prefix = kStylePrefix;
  for (const QxHost::ConfigFile::Section& section : file.Sections()) {
    // The prefix includes the dot, so the plain "image" section does not count as a style.
    // "image.levels" has the prefix but holds no style.
    if (section.name.compare(0, prefix.size(), prefix) != 0 || section.name == kLevelsSection) {
      continue;
    }
    std::string name = section.name.substr(prefix.size());
    // Keeps the names in file order and drops repeated ones.
    if (!name.empty() && !Defines(name)) names_.push_back(name);
  }
  if (const std::string* style = file.Get("image", "style")) {
    std::string name = QxHost::ConfigFile::Trim(*style);
    // A blank setting leaves the fallback "day" in place. The name is not checked against names_,
    // so callers use Defines for that.
    if (!name.empty()) defaultName_ = name;
  }
}

bool ConfiguredStyles::Defines(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string ConfiguredStyles::Problem(const std::string& style) const {
  QxHost::ConfigFile file = LoadConfig(configFile_);
  QxHost::Style loaded;
  std::string error;
  // An empty text means that the style loads; otherwise it is the loader's message.
  return QxHost::StyleConfig::Load(file, style, loaded, error) ? std::string() : error;
}

std::vector<std::string> ConfiguredStyles::Undrawn(const std::string& style,
                                                   const std::set<std::string>& categories) const {
  QxHost::ConfigFile file = LoadConfig(configFile_);
  QxHost::Style loaded;
  std::string error;
  if (!QxHost::StyleConfig::Load(file, style, loaded, error)) {
    throw JobError(error);
  }
  std::vector<std::string> undrawn;
  for (const std::string& category : categories) {
    // A negative match means that the style has no entry for the category. The result follows the
    // sorted order of the set.
    if (loaded.Match(category) < 0) undrawn.push_back(category);
  }
  return undrawn;
}

}  // namespace QxMap
