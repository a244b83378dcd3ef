// Constants of the map file format: its identity, version, coordinate coding and the
// limits that the engine and the compiler share. docs/map-format.md describes the format.
#ifndef QX_HOST_MAP_FORMAT_H
#define QX_HOST_MAP_FORMAT_H

#include <cstddef>
#include <cstdint>

#include "FixedPoint.h"

namespace QxHost {

// SQLite's application_id of a map file ("QXMF") and the format version kept in
// user_version; a file with another id or version is not opened.
constexpr std::int32_t kApplicationId = 0x51584D46;
constexpr int kFormatVersion = 3;

// Coordinates are stored as 32-bit integers in 1e-7 degrees (FixedPoint.h).

// Geometry kinds of a feature.
enum FeatureKind : int { kKindPoint = 1, kKindLine = 2, kKindArea = 3 };

// OpenStreetMap object types a feature comes from.
enum OsmType : int { kOsmNode = 1, kOsmWay = 2, kOsmRelation = 3 };

// Bits of feature.flags.
constexpr int kFlagBridge = 1;
constexpr int kFlagTunnel = 2;
constexpr int kFlagOneway = 4;          // one way in the direction of the points
constexpr int kFlagOnewayReverse = 8;   // one way against the direction of the points

// Attribute texts as the library's buffers hold them: a first text of at most 5 bytes, a
// name of at most 20 and a value of at most 300, each followed by its terminating zero.
constexpr std::size_t kAttrFirstMax = 5;
constexpr std::size_t kAttrNameMax = 20;
constexpr std::size_t kAttrValueMax = 300;

// Limits that a geometry blob must keep; anything beyond them is a corrupt file. They
// bound what one feature costs to decode and draw: its points fit within what one drawing
// holds, so that no feature alone takes an image past its memory bound.
constexpr std::uint32_t kMaxRings = 1u << 16;
constexpr std::uint32_t kMaxPoints = 1u << 21;
// The longest text or blob a map file may hold: a geometry blob at the limits (a point is
// two deltas of at most 6 bytes each, a ring count at most 3 bytes) with room to spare.
// The engine reads no longer value.
constexpr std::size_t kMaxValueBytes = 32u << 20;
static_assert(kMaxPoints * 12ull + kMaxRings * 3ull + 16 < kMaxValueBytes,
              "a geometry blob at the limits must be readable");

// Area codes stored in a file are below this; the engine adds the file's number above.
constexpr std::uint32_t kMaxLocalAreaCode = 0x00FFFFFEu;
// The data set itself, the root of a file's area tree.
constexpr std::uint32_t kRootAreaCode = 1u;

// Results of opening a map file, as XelFilesOpen returns them.
enum OpenError : int {
  kErrArgument = -1,     // null handle or path
  kErrCannotOpen = -2,   // missing or unreadable file
  kErrNotMapFile = -3,   // not an SQLite database, or not a map file
  kErrVersion = -4,      // a map file of a format version this engine does not know
  kErrCorrupt = -5,      // truncated or damaged
  kErrTooManyFiles = -6, // the file set is full
  kErrNoMemory = -7,
};
constexpr int kMaxOpenFiles = 255;

}  // namespace QxHost

#endif  // QX_HOST_MAP_FORMAT_H
