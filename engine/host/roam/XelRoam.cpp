// The engine library XEL_Roam of the host engine: the administrative-area object behind
// XEL_ROAM and its colours, with the results that docs/host-engine.md gives under
// "XEL_Roam".
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ConfigFile.h"
#include "FeatureId.h"
#include "HostHandles.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Roam.h"
#include "MapFormat.h"
#include "TextCopy.h"

namespace {

// Room of the caller's text buffer of GetAdaAttr and NextRgn, terminating zero included.
constexpr std::size_t kAreaNameRoom = 256;
// The section of a colour file, and the prefix of the configuration's colour sections.
constexpr const char* kColorSection = "colors";
// Joined with a style name to give the section to look for, so the style "day" is read from
// "roam.day".
constexpr const char* kStylePrefix = "roam.";
// The map image's style sections: a style defined there is one the file names.
constexpr const char* kImageStylePrefix = "image.";
constexpr const char* kDefaultStyle = "day";
// Levels 0 to 15 are accepted as keys of a colour section; a key of 16 is passed over.
constexpr int kMaxLevel = 15;

// False for a position that FixedOnGlobe refuses; the lookups by position then answer kNoAreaCode
// without asking the tree.
bool ToFixed(const tagLonLat& p, QxHost::FixedPoint& out) {
  return QxHost::FixedOnGlobe(p.lon, p.lat, out);
}

tagLonLat ToLonLat(QxHost::FixedPoint p) {
  return {QxHost::ToDegrees(p.lon), QxHost::ToDegrees(p.lat)};
}

// unsigned long has 64 bits on some platforms and 32 on others. Only the low 32 bits count, so
// 0x100000005 means area 5.
std::uint32_t Code(unsigned long area) { return static_cast<std::uint32_t>(area & 0xFFFFFFFFul); }

// A colour as COLORREF 0x00BBGGRR: "#RRGGBB" as on the web, or a number ("0x..." hex or
// decimal) that is already a COLORREF. False for anything else.
bool ParseColor(const std::string& text, std::uint32_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  if (text[0] == '#') {
    // Six digits are required after the sign, so the short web form "#F80" is refused.
    if (text.size() != 7) return false;
    unsigned long rgb = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0') return false;
    // Red and blue change places and green stays: "#FF8000" becomes 0x000080FF.
    out = static_cast<std::uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    return true;
  }
  // Base 0 takes the base from the prefix, so a leading zero means octal: "010" is 8.
  unsigned long value = std::strtoul(text.c_str(), &end, 0);
  // Refuses text after the number, text without digits, and values that need more than 24 bits.
  if (*end != '\0' || end == text.c_str() || value > 0x00FFFFFFul) return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Takes the "level=colour" keys of one section; the number of colours taken.
int TakeLevelColors(const QxHost::ConfigFile::Section& section, QxHost::AreaTree& areas) {
  int taken = 0;
  for (const auto& entry : section.entries) {
    char* end = nullptr;
    long level = std::strtol(entry.first.c_str(), &end, 10);
    std::uint32_t color = 0;
    // A key must be a whole decimal number in range: "3" is taken, while "3x", "-1" and an empty
    // key are not. A bad entry is skipped and not counted, and the rest of the section still
    // applies. ParseColor runs last, so `color` is used only when it was set.
    if (end == entry.first.c_str() || *end != '\0' || level < 0 || level > kMaxLevel ||
        !ParseColor(entry.second, color)) {
      continue;
    }
    areas.SetLevelColor(static_cast<int>(level), color);
    ++taken;
  }
  return taken;
}

}  // namespace

// Null files, lack of memory and a constructor that throws all give null, so the caller has one
// failure to test for.
XEL_ROAM XelRoamCreate(XEL_FILES files) {
  if (files == nullptr) return nullptr;
  try {
    return new (std::nothrow) XEL_ROAM_tag(files);
  } catch (...) {
    return nullptr;
  }
}

void XelRoamDestroy(XEL_ROAM roam) { delete roam; }

unsigned long XelRoamRootAda(XEL_ROAM roam) {
  if (roam == nullptr) return QxHost::kNoAreaCode;
  try {
    return roam->areas.Root();
  } catch (...) {
    return QxHost::kNoAreaCode;
  }
}

unsigned long XelRoamParentAda(XEL_ROAM roam, unsigned long area) {
  if (roam == nullptr) return QxHost::kNoAreaCode;
  try {
    QxHost::AreaInfo info;
    // An area that the tree does not know gives the same kNoAreaCode as a null object.
    return roam->areas.Info(Code(area), info) ? info.parent : QxHost::kNoAreaCode;
  } catch (...) {
    return QxHost::kNoAreaCode;
  }
}

unsigned long XelRoamChildAda(XEL_ROAM roam, unsigned long area, const tagLonLat& position) {
  QxHost::FixedPoint p;
  // The null test and the conversion come first, so ChildAt never gets a position that was not
  // converted.
  if (roam == nullptr || !ToFixed(position, p)) return QxHost::kNoAreaCode;
  try {
    return roam->areas.ChildAt(Code(area), p);
  } catch (...) {
    return QxHost::kNoAreaCode;
  }
}

// Returns how many codes were written and sets `count` to how many did not fit. With 20 children
// and a capacity of 8 the result is 8 and `count` is 12. A null array writes nothing and puts the
// full number in `count`, which serves to size the array. A result of -1 means a null object, a
// refused area or an exception.
int XelRoamChildrenAda(XEL_ROAM roam, unsigned long area, unsigned long* codes,
                       unsigned short capacity, unsigned short& count) {
  count = 0;
  if (roam == nullptr) return -1;
  try {
    std::vector<std::uint32_t> children;
    if (!roam->areas.Children(Code(area), children)) return -1;
    std::size_t room = codes != nullptr ? capacity : 0;
    std::size_t written = children.size() < room ? children.size() : room;
    for (std::size_t i = 0; i < written; ++i) codes[i] = children[i];
    std::size_t left = children.size() - written;
    // The number left over is held at 65535, the most that `count` can carry; 70000 would
    // otherwise wrap to 4464.
    count = static_cast<unsigned short>(left > 0xFFFF ? 0xFFFF : left);
    return static_cast<int>(written);
  } catch (...) {
    return -1;
  }
}

unsigned long XelRoamRightAda(XEL_ROAM roam, const tagLonLat& first, const tagLonLat& second) {
  QxHost::FixedPoint a, b;
  // Both positions have to convert; a single bad one gives kNoAreaCode instead of an area for the
  // other alone.
  if (roam == nullptr || !ToFixed(first, a) || !ToFixed(second, b)) return QxHost::kNoAreaCode;
  try {
    return roam->areas.Smallest(a, b);
  } catch (...) {
    return QxHost::kNoAreaCode;
  }
}

int XelRoamGetAdaID(XEL_ROAM roam, const char* text, unsigned long* const codes,
                    unsigned short capacity, int option) {
  if (roam == nullptr || text == nullptr || codes == nullptr || (option != 0 && option != 1)) {
    return 0;
  }
  try {
    std::vector<std::uint32_t> found;
    // The capacity goes in with the search, and the loop below copies all that was found without a
    // test of its own. FindByName must therefore never return more codes than the capacity.
    roam->areas.FindByName(text, option == 1, capacity, found);
    for (std::size_t i = 0; i < found.size(); ++i) codes[i] = found[i];
    return static_cast<int>(found.size());
  } catch (...) {
    return 0;
  }
}

int XelRoamAdaBound(XEL_ROAM roam, unsigned long area, tagLonLat& first, tagLonLat& second) {
  if (roam == nullptr) return 0;
  try {
    QxHost::FixedBounds bounds;
    if (!roam->areas.Extent(Code(area), bounds)) return 0;
    // The first corner is the south-west one, the second the north-east one.
    first = ToLonLat({bounds.minLon, bounds.minLat});
    second = ToLonLat({bounds.maxLon, bounds.maxLat});
    return 1;
  } catch (...) {
    return 0;
  }
}

int XelRoamBound(XEL_ROAM roam, tagLonLat& first, tagLonLat& second) {
  if (roam == nullptr) return 0;
  try {
    QxHost::FixedBounds b;
    if (!roam->areas.AllBounds(b)) return 0;
    first = ToLonLat({b.minLon, b.minLat});
    second = ToLonLat({b.maxLon, b.maxLat});
    return 1;
  } catch (...) {
    return 0;
  }
}

int XelRoamGetAdaAttr(XEL_ROAM roam, unsigned long area, unsigned long& number,
                      tagLonLat& position, char* const text) {
  if (roam == nullptr) return 0;
  try {
    QxHost::AreaInfo info;
    // The outputs are written only after the area is found, so an unknown code leaves them
    // unchanged. `text` must have room for 256 bytes, as no size is passed.
    if (!roam->areas.Info(Code(area), info)) return 0;
    number = static_cast<unsigned long>(info.level);
    position = ToLonLat(info.label);
    QxHost::CopyText(text, kAreaNameRoom, info.name.data(), info.name.size());
    return 1;
  } catch (...) {
    return 0;
  }
}

// Selects the area for XelRoamNextRgn, which takes no code of its own; call this first, then that
// one until it returns 0.
int XelRoamRetrieveAdaRgn(XEL_ROAM roam, unsigned long area) {
  if (roam == nullptr) return 0;
  try {
    return roam->areas.Retrieve(Code(area));
  } catch (...) {
    return 0;
  }
}

namespace {

// Gives one ring per call, in storage of the object that the next ring overwrites, so a caller
// that keeps rings must copy each. The result is the number of points; 0 means that no ring is
// left.
int NextRegion(XEL_ROAM roam, tagLonLat*& points) {
  std::vector<QxHost::FixedPoint> ring;
  if (!roam->areas.NextRing(ring)) return 0;
  // The vector may move when it grows, which is why the pointer is taken only after it has been
  // filled.
  roam->regionPoints.resize(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) roam->regionPoints[i] = ToLonLat(ring[i]);
  points = roam->regionPoints.empty() ? nullptr : roam->regionPoints.data();
  return static_cast<int>(ring.size());
}

}  // namespace

int XelRoamNextRgn(XEL_ROAM roam, tagLonLat*& points) {
  if (roam == nullptr) return 0;
  try {
    return NextRegion(roam, points);
  } catch (...) {
    return 0;
  }
}

int XelRoamNextRgn(XEL_ROAM roam, unsigned long& number, tagLonLat& position,
                   char* const text, tagLonLat*& points) {
  if (roam == nullptr) return 0;
  try {
    int n = NextRegion(roam, points);
    // Without a ring the level, position and name stay as they were. With one, they describe the
    // retrieved area and are written again for each of its rings.
    if (n == 0) return 0;
    const QxHost::AreaInfo& info = roam->areas.Retrieved();
    number = static_cast<unsigned long>(info.level);
    position = ToLonLat(info.label);
    QxHost::CopyText(text, kAreaNameRoom, info.name.data(), info.name.size());
    return n;
  } catch (...) {
    return 0;
  }
}

// Returns the number of colours taken, which may be 0 for a section without a valid entry; -1
// means that the file or its section could not be read.
int XelRoamOpenCfg(XEL_ROAM roam, const char* path, int option) {
  if (roam == nullptr || path == nullptr) return -1;
  try {
    QxHost::ConfigFile file;
    std::string error;
    if (!file.Load(path, error)) return -1;
    const QxHost::ConfigFile::Section* section = file.Find(kColorSection);
    if (section == nullptr) return -1;
    // Option 0 replaces the level colours, any other value lays the new ones over them. Clearing
    // waits until the section is found, so a file that fails to load leaves the colours as they
    // were.
    if (option == 0) roam->areas.ClearLevelColors();
    return TakeLevelColors(*section, roam->areas);
  } catch (...) {
    return -1;
  }
}

int XelRoamSetAdaColor(XEL_ROAM roam, unsigned long area, unsigned long color) {
  if (roam == nullptr) return 0;
  try {
    return roam->areas.SetAreaColor(Code(area), static_cast<std::uint32_t>(color & 0xFFFFFFFFul)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int XelCfgConfigRoamHandle(const char* cfgFile, XEL_ROAM roam, const char* arg) {
  if (cfgFile == nullptr || roam == nullptr) return 0;
  try {
    QxHost::ConfigFile cfg;
    std::string error;
    if (!cfg.Load(cfgFile, error)) return 0;
    // A null and an empty name both select the default style, and only a style named by the caller
    // can be refused below.
    bool named = arg != nullptr && *arg != '\0';
    std::string style = named ? arg : kDefaultStyle;
    // A style that the map image defines without area colours of its own, or the default
    // of a configuration that only reads the data, draws areas in the engine's colours;
    // a style that the file names nowhere is refused.
    const QxHost::ConfigFile::Section* section = cfg.Find(kStylePrefix + style);
    // In a file with "image.night" alone, "night" is accepted and "dusk" is refused. No name at
    // all is accepted too, though "roam.day" is absent.
    if (section == nullptr && named && cfg.Find(kImageStylePrefix + style) == nullptr) return 0;
    // Cleared only after the refusal above, so a refused style keeps the previous colours. Without
    // a section of its own, an accepted style ends with no level colours set here.
    roam->areas.ClearLevelColors();
    // The number taken is not looked at: a section whose entries are all skipped still counts as
    // success.
    if (section != nullptr) TakeLevelColors(*section, roam->areas);
    return 1;
  } catch (...) {
    return 0;
  }
}
