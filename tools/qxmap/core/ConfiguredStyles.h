// The styles that a data set's configuration defines, read with the host engine's own
// reader of the image sections: their names, the one taken when none is asked for, and
// which categories a style draws.
#ifndef QXMAP_CONFIGURED_STYLES_H
#define QXMAP_CONFIGURED_STYLES_H

#include <set>
#include <string>
#include <vector>

namespace QxMap {

class ConfiguredStyles {
 public:
  // Reads the configuration file; throws a job error naming it when it cannot be read.
  explicit ConfiguredStyles(const std::string& configFile);

  // The names of the styles ([image.NAME] sections), in file order.
  const std::vector<std::string>& Names() const { return names_; }
  bool Defines(const std::string& name) const;
  // The style drawn when none is asked for ([image] style, else "day").
  const std::string& DefaultName() const { return defaultName_; }
  // Why the image library refuses the style (empty: the configuration's default): the
  // file, the line and what is wrong or missing; empty when it takes the style.
  std::string Problem(const std::string& style) const;
  // The categories of `categories` that no entry of the style draws, in name order;
  // throws a job error with the engine's reason when the style cannot be loaded.
  std::vector<std::string> Undrawn(const std::string& style,
                                   const std::set<std::string>& categories) const;

 private:
  std::string configFile_;
  std::vector<std::string> names_;
  std::string defaultName_;
};

}  // namespace QxMap

#endif  // QXMAP_CONFIGURED_STYLES_H
