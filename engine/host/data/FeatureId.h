// The host engine's feature identifiers: which map file of the set, which feature in it,
// and whether the identifier is the reversed one (docs/host-engine.md).
#ifndef QX_HOST_FEATURE_ID_H
#define QX_HOST_FEATURE_ID_H

#include <cstdint>

#include "MapData/XEL_Types.h"

namespace QxHost {

constexpr std::uint32_t kIdFileMask = 0xFFu;
constexpr std::uint32_t kIdReversedBit = 0x80000000u;

struct FeatureRef {
  int file = 0;              // the file's number in the set, 1 to 255
  std::int64_t feature = 0;  // feature.id in that file
  bool reversed = false;
};

inline _XEL_FEATURE_ID MakeFeatureId(const FeatureRef& ref) {
  _XEL_FEATURE_ID id{};
  id.words[0] = (static_cast<std::uint32_t>(ref.file) & kIdFileMask) |
                (ref.reversed ? kIdReversedBit : 0u);
  id.words[1] = static_cast<std::uint32_t>(ref.feature);
  return id;
}

// False for an identifier that names no feature of this engine's form.
inline bool ParseFeatureId(const _XEL_FEATURE_ID& id, FeatureRef& ref) {
  std::uint32_t file = id.words[0] & kIdFileMask;
  if (file == 0 || (id.words[0] & ~(kIdFileMask | kIdReversedBit)) != 0 || id.words[1] == 0) {
    return false;
  }
  ref.file = static_cast<int>(file);
  ref.feature = id.words[1];
  ref.reversed = (id.words[0] & kIdReversedBit) != 0;
  return true;
}

// Area codes: the file's number in the top 8 bits, the file's own code below.
inline std::uint32_t MakeAreaCode(int file, std::uint32_t local) {
  return (static_cast<std::uint32_t>(file) << 24) | (local & 0x00FFFFFFu);
}
inline int AreaCodeFile(std::uint32_t code) { return static_cast<int>(code >> 24); }
inline std::uint32_t AreaCodeLocal(std::uint32_t code) { return code & 0x00FFFFFFu; }

}  // namespace QxHost

#endif  // QX_HOST_FEATURE_ID_H
