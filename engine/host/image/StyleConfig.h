// Reads the image's sections of a configuration file: the draw levels of [image.levels]
// and one named style [image.<name>], possibly built on another one.
#ifndef QX_HOST_STYLE_CONFIG_H
#define QX_HOST_STYLE_CONFIG_H

#include <string>

#include "ConfigFile.h"
#include "Style.h"

namespace QxHost {

class StyleConfig {
 public:
  // Fills `style` with the levels and the style `name` (empty: the style named by the key
  // "style" of [image], else "day"). False with the reason in `error` for a missing
  // style, no levels or more than Style::kMaxLevels, levels whose scales do not grow, or
  // a value that cannot be read; `style` is then left as it was.
  static bool Load(const ConfigFile& file, const std::string& name, Style& style,
                   std::string& error);

  // "#rrggbb" or "#rrggbbaa"; false for anything else.
  static bool ParseColor(const std::string& text, Color& color);
};

}  // namespace QxHost

#endif  // QX_HOST_STYLE_CONFIG_H
