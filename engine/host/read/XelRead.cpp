// The engine library XEL_Read of the host engine: the feature reader behind XEL_READER,
// with the texts, sizes and results that docs/host-engine.md gives under "XEL_Read".
#include <cmath>
#include <new>
#include <vector>

#include "FeatureId.h"
#include "HostHandles.h"
#include "MapData/XEL_Read.h"
#include "MapFormat.h"
#include "TextCopy.h"
#include "XelReadHost.h"

namespace {

// Room of the caller's buffers, terminating zero included.
constexpr std::size_t kFeatureTextRoom = 256;  // the three texts of NextFeature
constexpr std::size_t kFirstRoom = QxHost::kAttrFirstMax + 1;
constexpr std::size_t kNameRoom = QxHost::kAttrNameMax + 1;
constexpr std::size_t kValueRoom = QxHost::kAttrValueMax + 1;

// The caller passes no buffer sizes, so each buffer must really have the room that is assumed for
// it here.
void Copy(char* out, std::size_t room, const std::string& text) {
  QxHost::CopyText(out, room, text.data(), text.size());
}

void WriteAttribute(const QxHost::Attribute& a, char* first, char* name, char* value) {
  Copy(first, kFirstRoom, a.first);
  Copy(name, kNameRoom, a.name);
  Copy(value, kValueRoom, a.value);
}

bool ToFixed(const tagLonLat& p, QxHost::FixedPoint& out) {
  return QxHost::FixedHeldToGlobe(p.lon, p.lat, out);
}

// Whether the identifier names a feature of an open file of the reader's set.
bool NamesFeature(XEL_READER reader, const QxHost::FeatureRef& ref) {
  // The row is read only to learn whether the feature exists. A null reader and an exception both
  // count as no, so callers need no handling of their own for this lookup.
  if (reader == nullptr) return false;
  try {
    QxHost::FeatureRow row;
    return reader->reader.Feature(ref, row);
  } catch (...) {
    return false;
  }
}

// Shared by both forms of XelReaderNextFeature, which catch what it throws. The result is the
// number of points, so 0 tells the caller that the walk has ended; the outputs are then left as
// they were.
int NextFeature(XEL_READER reader, char* text1, char* text2, char* text3, _XEL_FEATURE_ID& id,
                tagLonLat*& points, double* value) {
  if (reader == nullptr) return 0;
  QxHost::FeatureRow row;
  const std::vector<QxHost::FixedPoint>* fixed = nullptr;
  if (!reader->reader.Next(row, fixed)) return 0;
  Copy(text1, kFeatureTextRoom, row.name);
  Copy(text2, kFeatureTextRoom, row.categoryName);
  Copy(text3, kFeatureTextRoom, row.reference);
  id = QxHost::MakeFeatureId(row.ref);
  // The caller gets degrees in the reader's own storage, to be used before the next call on the
  // reader and not to be freed.
  points = reader->reader.Deliver(*fixed);
  if (value != nullptr) *value = row.measure;
  return static_cast<int>(fixed->size());
}

}  // namespace

// Null has two sources besides null files: the nothrow form of new when memory runs out, and the
// catch when the constructor throws.
XEL_READER XelReaderCreate(XEL_FILES files) {
  if (files == nullptr) return nullptr;
  try {
    return new (std::nothrow) XEL_READER_tag(files);
  } catch (...) {
    return nullptr;
  }
}

void XelReaderDestroy(XEL_READER reader) { delete reader; }

int XelReaderRect(XEL_READER reader, tagLonLat& first, tagLonLat& second) {
  if (reader == nullptr) return 0;
  try {
    QxHost::FixedBounds b;
    if (!reader->reader.Rect(b)) return 0;
    // The first corner gets the least longitude and latitude, the second the greatest. Neither is
    // written when the reader has no rectangle to give.
    first = {QxHost::ToDegrees(b.minLon), QxHost::ToDegrees(b.minLat)};
    second = {QxHost::ToDegrees(b.maxLon), QxHost::ToDegrees(b.maxLat)};
    return 1;
  } catch (...) {
    return 0;
  }
}

// A corner that cannot be converted removes the limit altogether instead of keeping the previous
// one. Corners (10, 50) and (8, 52) give the box 8..10 by 50..52. Longitudes 170 and -170 give
// -170..170, the box through 0 and not the one across ±180.
void XelReaderRectLimit(XEL_READER reader, const tagLonLat& first, const tagLonLat& second) {
  if (reader == nullptr) return;
  QxHost::FixedPoint a, b;
  if (!ToFixed(first, a) || !ToFixed(second, b)) {
    reader->reader.ClearRect();
    return;
  }
  // Any two opposite corners, in either order.
  reader->reader.SetRect({std::min(a.lon, b.lon), std::min(a.lat, b.lat),
                          std::max(a.lon, b.lon), std::max(a.lat, b.lat)});
}

void XelReaderPriLimit(XEL_READER reader, char low, char high) {
  if (reader == nullptr) return;
  // Plain char is unsigned on some platforms, where -1 would arrive as 255; the cast gives the
  // same signed range everywhere.
  reader->reader.SetPriority(static_cast<signed char>(low), static_cast<signed char>(high));
}

void XelReaderCatLimit(XEL_READER reader, char kind, const char* text) {
  if (reader == nullptr) return;
  try {
    // An exception ends here unreported, since the function has no result to carry it and must not
    // throw into the caller.
    reader->reader.SetCategoryLimit(kind, text);
  } catch (...) {
  }
}

void XelReaderReset(XEL_READER reader, const char* text, int option) {
  if (reader == nullptr) return;
  try {
    // Any option other than 0 counts as set.
    reader->reader.Reset(text, option != 0);
  } catch (...) {
  }
}

int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2,
                         char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points,
                         double& value) {
  try {
    return NextFeature(reader, text1, text2, text3, id, points, &value);
  } catch (...) {
    return 0;
  }
}

int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2,
                         char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points) {
  try {
    return NextFeature(reader, text1, text2, text3, id, points, nullptr);
  } catch (...) {
    return 0;
  }
}

// The buffers are written only after an attribute was found, so a result of 0 from the reader
// leaves them unchanged.
int XelReaderNextAttr(XEL_READER reader, char* const first, char* const name,
                      char* const value) {
  if (reader == nullptr) return 0;
  try {
    QxHost::Attribute a;
    if (!reader->reader.NextAttribute(a)) return 0;
    WriteAttribute(a, first, name, value);
    return 1;
  } catch (...) {
    return 0;
  }
}

// `ids` needs room for `count` entries. The references are collected first and turned into
// identifiers afterwards, so the array is not touched if the search itself throws.
int XelFeatureNearest(XEL_READER reader, const tagLonLat& position, double distance,
                      _XEL_FEATURE_ID* ids, int count) {
  if (reader == nullptr || ids == nullptr || count <= 0) return 0;
  try {
    std::vector<QxHost::FeatureRef> refs;
    int n = reader->reader.Nearest(position.lon, position.lat, distance, count, refs);
    for (int i = 0; i < n; ++i) ids[i] = QxHost::MakeFeatureId(refs[static_cast<std::size_t>(i)]);
    return n;
  } catch (...) {
    return 0;
  }
}

int XelFeaturePoints(XEL_READER reader, const _XEL_FEATURE_ID& id, tagLonLat*& points) {
  if (reader == nullptr) return 0;
  try {
    QxHost::FeatureRef ref;
    // Parsing settles only whether the identifier is well formed and fills `ref`; whether it names
    // a feature is left to the lookup that follows.
    if (!QxHost::ParseFeatureId(id, ref)) return 0;
    std::vector<QxHost::FixedPoint> fixed;
    if (!reader->reader.Points(ref, fixed)) return 0;
    // `fixed` ends with this call, so the caller is given the reader's delivered points and not
    // these.
    points = reader->reader.Deliver(fixed);
    return static_cast<int>(fixed.size());
  } catch (...) {
    return 0;
  }
}

int XelFeatureOneAttr(XEL_READER reader, const _XEL_FEATURE_ID& id, int index,
                      char* const first, char* const name, char* const value) {
  if (reader == nullptr) return 0;
  try {
    QxHost::FeatureRef ref;
    QxHost::Attribute a;
    // The order matters: `ref` has to be filled by the parse before AttributeAt uses it.
    if (!QxHost::ParseFeatureId(id, ref) || !reader->reader.AttributeAt(ref, index, a)) return 0;
    WriteAttribute(a, first, name, value);
    return 1;
  } catch (...) {
    return 0;
  }
}

void XelReaderScanAllIDs(XEL_READER reader) {
  if (reader == nullptr) return;
  try {
    reader->reader.ScanAll();
  } catch (...) {
  }
}

int XelReaderNextID(XEL_READER reader, _XEL_FEATURE_ID& id) {
  if (reader == nullptr) return 0;
  try {
    QxHost::FeatureRef ref;
    if (!reader->reader.NextId(ref)) return 0;
    id = QxHost::MakeFeatureId(ref);
    return 1;
  } catch (...) {
    return 0;
  }
}

void XelReaderReverseFeature(XEL_READER reader, _XEL_FEATURE_ID& id) {
  QxHost::FeatureRef ref;
  // An identifier that names no feature of an open file is left as it is.
  if (!QxHost::ParseFeatureId(id, ref) || !NamesFeature(reader, ref)) return;
  // Flips the direction bit, so a second call restores the identifier. XelReaderIsSameFeature
  // compares file and feature only, and still finds both forms the same.
  id.words[0] ^= QxHost::kIdReversedBit;
}

// Answered from the identifier alone, so a null reader will do and a closed file changes nothing.
// An identifier that does not parse gives 0.
int XelReaderIsReverseFeature(XEL_READER /*reader*/, const _XEL_FEATURE_ID& id) {
  QxHost::FeatureRef ref;
  return QxHost::ParseFeatureId(id, ref) && ref.reversed ? 1 : 0;
}

int XelReaderIsSameFeature(XEL_READER reader, const _XEL_FEATURE_ID& a,
                           const _XEL_FEATURE_ID& b) {
  QxHost::FeatureRef ra, rb;
  if (!QxHost::ParseFeatureId(a, ra) || !QxHost::ParseFeatureId(b, rb)) return 0;
  // The same form names the same feature only while it names one: not once its file was
  // closed, nor a number its file does not hold.
  return ra.file == rb.file && ra.feature == rb.feature && NamesFeature(reader, ra) ? 1 : 0;
}

int XelHostFeatureTexts(XEL_READER reader, const _XEL_FEATURE_ID* id, char* name,
                        char* category, char* ref) {
  if (reader == nullptr || id == nullptr) return 0;
  try {
    QxHost::FeatureRef featureRef;
    QxHost::FeatureRow row;
    if (!QxHost::ParseFeatureId(*id, featureRef) || !reader->reader.Feature(featureRef, row)) {
      return 0;
    }
    // The texts are copied only once the feature is found. A caller that wants just one of them
    // passes null for the others.
    if (name != nullptr) Copy(name, kFeatureTextRoom, row.name);
    if (category != nullptr) Copy(category, kFeatureTextRoom, row.categoryName);
    if (ref != nullptr) Copy(ref, kFeatureTextRoom, row.reference);
    return 1;
  } catch (...) {
    return 0;
  }
}

int XelHostFeatureGeometry(XEL_READER reader, const _XEL_FEATURE_ID* id, int& kind,
                           tagLonLat*& points, const int*& ringSizes, int& rings) {
  if (reader == nullptr || id == nullptr) return 0;
  try {
    QxHost::FeatureRef featureRef;
    QxHost::Geometry geometry;
    int featureKind = 0;
    if (!QxHost::ParseFeatureId(*id, featureRef) ||
        !reader->reader.WholeGeometry(featureRef, geometry, featureKind)) {
      return 0;
    }
    // The sizes go into the reader because `geometry` ends with this call, while the caller keeps
    // a pointer to them. This step and Deliver can run out of memory, so both finish before any
    // output is written.
    reader->ringSizes.assign(geometry.ringSizes.begin(), geometry.ringSizes.end());
    points = reader->reader.Deliver(geometry.points);
    ringSizes = reader->ringSizes.data();
    rings = static_cast<int>(reader->ringSizes.size());
    kind = featureKind;
    return static_cast<int>(geometry.points.size());
  } catch (...) {
    return 0;
  }
}
