// XelCfgConfigImageHandle: the image's draw levels and one named style from the
// application's configuration file.
#include <string>

#include "ConfigFile.h"
#include "ImageHandle.h"
#include "MapData/XEL_Config.h"
#include "StyleConfig.h"

int XelCfgConfigImageHandle(const char* cfgFile, XEL_IMAGE image, const char* arg) {
  try {
    if (cfgFile == nullptr || image == nullptr) return 0;
    QxHost::ConfigFile file;
    std::string error;
    if (!file.Load(cfgFile, error)) return 0;
    QxHost::Style style;
    if (!QxHost::StyleConfig::Load(file, arg != nullptr ? arg : "", style, error)) return 0;
    image->style = std::move(style);
    image->renderer.StyleChanged();
    return 1;
  } catch (...) {
    return 0;
  }
}
