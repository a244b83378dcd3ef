// The benchmark engine: every engine function returns at once with a success value.
// Only the feature attributes and the map bitmap carry data, so that the library's
// searches and copies have something to work on.
#include "BenchEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"

namespace {

// Room the library gives each of the three attribute texts, terminating zero included.
constexpr std::size_t kFirstTextSize = 6;
// A bound on the caller's buffer, not only on the table: XelFeatureOneAttr copies a whole name
// array, so the destination must have all 21 bytes even for a shorter name.
constexpr std::size_t kNameSize = 21;
constexpr std::size_t kValueSize = 301;

// One attribute's three texts, laid out once so that handing them out is three copies.
struct AttrTexts {
  // "ab-c" and its zero take five of the six bytes. The table has static storage, which is zeroed
  // before the constructor runs, so the byte left over is zero and the whole-array copy never
  // reads an unset one.
  char first[kFirstTextSize];
  char name[kNameSize];
};

// Filled by its constructor during static initialisation, so that formatting costs nothing per
// lookup. Code that runs earlier, such as a static initialiser in another file, would still find
// empty texts here.
struct AttrTable {
  AttrTexts attrs[BenchEngine::kAttrCount];
  AttrTable() {
    for (int i = 0; i < BenchEngine::kAttrCount; ++i) {
      std::snprintf(attrs[i].first, sizeof attrs[i].first, "%s", "ab-c");
      // The index is padded to two digits, so 7 gives ATTR_NAME_07, and names of indexes below 100
      // have the same length.
      std::snprintf(attrs[i].name, sizeof attrs[i].name, "ATTR_NAME_%02d", i);
    }
  }
};
const AttrTable g_attrs;
// Twelve characters and the zero make 13 bytes, within 21. The literal is separate from the format
// string above, so a longer prefix there has to be repeated here for the check to mean anything;
// snprintf would otherwise cut the name silently.
static_assert(sizeof "ATTR_NAME_49" <= kNameSize, "attribute names fit the name buffer");
// The value text with its terminating zero.
constexpr std::size_t kValueBytes = std::char_traits<char>::length(BenchEngine::kAttrValue) + 1;
// XelFeatureOneAttr copies kValueBytes with no run-time check, so this is what stops a longer
// kAttrValue from running past the caller's 301 bytes.
static_assert(kValueBytes <= kValueSize, "the value fits its buffer");

// The bitmap header with room for the three colour masks of a 16-bit bitmap.
struct BitmapHeader {
  // The masks must follow the header directly: with BI_BITFIELDS a reader of the bitmap looks for
  // them right after biSize bytes, which is where BITMAPINFO has its colour table.
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// The cast comes before the multiplication so that the product is formed in size_t rather than in
// the constants' own type.
constexpr std::size_t kPixels =
    static_cast<std::size_t>(BenchEngine::kImageWidth) * BenchEngine::kImageHeight;

// An image's bitmap; the pixels are never drawn, only handed out.
struct Image {
  BitmapHeader info;
  // Not owned: it points at one of the static pixel arrays below, so copying an Image copies the
  // pointer and nothing has to be freed.
  void* bits;
};

// One array per depth, shared by all images of that depth. Static storage starts it at zero, and
// no function here writes to it.
std::uint16_t g_pixels16[kPixels];
std::uint32_t g_pixels32[kPixels];

// Describes pixels that already exist; nothing is allocated. The empty braces zero the fields not
// set below, among them the palette counts and, for 32 bits, the masks.
Image MakeImage(WORD bitsPerPixel, void* bits) {
  Image image{};
  image.info.header.biSize = sizeof(BITMAPINFOHEADER);
  image.info.header.biWidth = BenchEngine::kImageWidth;
  image.info.header.biHeight = -BenchEngine::kImageHeight;  // negative: top-down rows
  image.info.header.biPlanes = 1;
  image.info.header.biBitCount = bitsPerPixel;
  // A 16-bit bitmap marked BI_RGB is read as 5-5-5, so the 5-6-5 layout has to be spelled out
  // through masks. With these, 0xFFE0 has full red and green and no blue, which is yellow.
  if (bitsPerPixel == 16) {
    image.info.header.biCompression = BI_BITFIELDS;
    image.info.masks[0] = 0xF800;  // red
    image.info.masks[1] = 0x07E0;  // green
    image.info.masks[2] = 0x001F;  // blue
  } else {
    image.info.header.biCompression = BI_RGB;
  }
  // Two bytes a pixel at depth 16 and four at 32. No row padding is counted, while bitmap rows are
  // aligned to four bytes, so the 16-bit size relies on an even width: three pixels would take 6
  // bytes but occupy 8.
  image.info.header.biSizeImage = static_cast<DWORD>(kPixels * (bitsPerPixel / 8));
  image.bits = bits;
  return image;
}

// Built once and handed out by XelImageCreate for each request of that depth, so two 16-bit images
// are the same object and share header and pixels.
Image g_image16 = MakeImage(16, g_pixels16);
Image g_image32 = MakeImage(32, g_pixels32);

// The engine's draw-switch table: a handful of levels from near to far.
constexpr int kDrawLevels = 8;
// Ascending by the first member, the rest of each row being zeroed. Not const, because
// XelImageGetDrawSwitch gives out a writable pointer to it. Fewer rows than kDrawLevels would
// still compile and leave zero rows at the end.
tagDrawSwicth g_drawSwitches[kDrawLevels] = {
    {500.0, {}},    {1000.0, {}},   {2500.0, {}},    {5000.0, {}},
    {10000.0, {}}, {25000.0, {}}, {100000.0, {}}, {500000.0, {}}};

// Stand-ins for the other engine objects: distinct addresses, never dereferenced.
char g_files;
char g_reader;
char g_roam;
char g_geocoder;

}  // namespace

// Gives 0 where the three configuration calls below give 1. The results differ per function, so
// don't make them uniform without looking at how the callers test them.
int XelCfgConfigFilesHandle(const char*, XEL_FILES, const char*) { return 0; }
int XelCfgConfigRoamHandle(const char*, XEL_ROAM, const char*) { return 1; }
int XelCfgConfigGeoHandle(const char*, XEL_GEOCODE) { return 1; }
int XelCfgConfigImageHandle(const char*, XEL_IMAGE, const char*) { return 1; }

// Each call gives the same non-null handle, so handles can't tell two file sets apart, and the
// destroy function has nothing to release.
XEL_FILES XelFilesCreate() { return reinterpret_cast<XEL_FILES>(&g_files); }
void XelFilesDestroy(XEL_FILES) {}
int XelFilesOpen(XEL_FILES, const char*, int) { return 1; }
void XelFilesCloseFile(XEL_FILES, int) {}
void XelFilesCloseAll(XEL_FILES) {}
// Reports success but leaves both corners as the caller had them. The same goes for nearly all
// reference and buffer parameters in this file, so a caller that reads them afterwards must have
// set them first.
int XelFilesGetBound(XEL_FILES, tagLonLat&, tagLonLat&) { return 1; }
int XelFilesGetBound(XEL_FILES, _Bin_LonLat&, _Bin_LonLat&) { return 1; }
void XelFilesSetBufferSize(XEL_FILES, int, int) {}

XEL_READER XelReaderCreate(XEL_FILES) { return reinterpret_cast<XEL_READER>(&g_reader); }
void XelReaderDestroy(XEL_READER) {}
int XelReaderRect(XEL_READER, tagLonLat&, tagLonLat&) { return 1; }
void XelReaderRectLimit(XEL_READER, const tagLonLat&, const tagLonLat&) {}
void XelReaderPriLimit(XEL_READER, char, char) {}
void XelReaderCatLimit(XEL_READER, char, const char*) {}
void XelReaderReset(XEL_READER, const char*, int) {}
// Reports a feature on each call and never an end, so a loop that waits for 0 would not finish;
// callers have to bound their own count. The texts, the identifier and the point pointer stay
// untouched.
int XelReaderNextFeature(XEL_READER, char* const, char* const, char* const, _XEL_FEATURE_ID&,
                         tagLonLat*&, double&) {
  return 1;
}
int XelReaderNextFeature(XEL_READER, char* const, char* const, char* const, _XEL_FEATURE_ID&,
                         tagLonLat*&) {
  return 1;
}
int XelReaderNextAttr(XEL_READER, char* const, char* const, char* const) { return 1; }
int XelFeatureNearest(XEL_READER, const tagLonLat&, double, _XEL_FEATURE_ID*, int) {
  return 1;
}
int XelFeaturePoints(XEL_READER, const _XEL_FEATURE_ID&, tagLonLat*&) { return 1; }

// The one feature call that delivers data. The copies have fixed sizes, so the cost is the same
// for each valid index, and the three destinations need room for 6, 21 and kValueBytes bytes.
int XelFeatureOneAttr(XEL_READER, const _XEL_FEATURE_ID&, int index, char* const first,
                      char* const name, char* const value) {
  // This is what ends a walk over the attributes: indexes 0 to kAttrCount - 1 succeed, while -1 or
  // kAttrCount gives 0 and leaves the buffers as they were.
  if (index < 0 || index >= BenchEngine::kAttrCount) return 0;
  const AttrTexts& attr = g_attrs.attrs[index];
  std::memcpy(first, attr.first, sizeof attr.first);
  std::memcpy(name, attr.name, sizeof attr.name);
  // Only the text and its zero are copied, not the full 301 bytes, so what lies beyond in the
  // caller's buffer keeps its old content.
  std::memcpy(value, BenchEngine::kAttrValue, kValueBytes);
  return 1;
}

void XelReaderScanAllIDs(XEL_READER) {}
int XelReaderNextID(XEL_READER, _XEL_FEATURE_ID&) { return 1; }
void XelReaderReverseFeature(XEL_READER, _XEL_FEATURE_ID&) {}
// Here 0 is an answer, not a failure: no feature counts as reversed, even after
// XelReaderReverseFeature.
int XelReaderIsReverseFeature(XEL_READER, const _XEL_FEATURE_ID&) { return 0; }
int XelReaderIsSameFeature(XEL_READER, const _XEL_FEATURE_ID&, const _XEL_FEATURE_ID&) {
  return 1;
}

XEL_ROAM XelRoamCreate(XEL_FILES) { return reinterpret_cast<XEL_ROAM>(&g_roam); }
void XelRoamDestroy(XEL_ROAM) {}
// The result is an identifier rather than a status. Root, parent, child and right neighbour are
// all 1, so climbing through parents stays at 1 and never arrives at 0.
unsigned long XelRoamRootAda(XEL_ROAM) { return 1; }
unsigned long XelRoamParentAda(XEL_ROAM, unsigned long) { return 1; }
unsigned long XelRoamChildAda(XEL_ROAM, unsigned long, const tagLonLat&) { return 1; }
int XelRoamChildrenAda(XEL_ROAM, unsigned long, unsigned long*, unsigned short,
                       unsigned short&) {
  return 1;
}
unsigned long XelRoamRightAda(XEL_ROAM, const tagLonLat&, const tagLonLat&) { return 1; }
int XelRoamGetAdaID(XEL_ROAM, const char*, unsigned long* const, unsigned short, int) {
  return 1;
}
int XelRoamAdaBound(XEL_ROAM, unsigned long, tagLonLat&, tagLonLat&) { return 1; }
int XelRoamBound(XEL_ROAM, tagLonLat&, tagLonLat&) { return 1; }
int XelRoamGetAdaAttr(XEL_ROAM, unsigned long, unsigned long&, tagLonLat&, char* const) {
  return 1;
}
int XelRoamRetrieveAdaRgn(XEL_ROAM, unsigned long) { return 1; }
int XelRoamNextRgn(XEL_ROAM, tagLonLat*&) { return 1; }
int XelRoamNextRgn(XEL_ROAM, unsigned long&, tagLonLat&, char* const, tagLonLat*&) {
  return 1;
}
int XelRoamOpenCfg(XEL_ROAM, const char*, int) { return 1; }
int XelRoamSetAdaColor(XEL_ROAM, unsigned long, unsigned long) { return 1; }

XEL_GEOCODE XelGeoCreate(XEL_READER, XEL_ROAM) {
  return reinterpret_cast<XEL_GEOCODE>(&g_geocoder);
}
void XelGeoDestroy(XEL_GEOCODE) {}
void XelGeoSetReader(XEL_GEOCODE, XEL_READER) {}
void XelGeoSetRoam(XEL_GEOCODE, XEL_ROAM) {}
void XelGeoStopDoing(XEL_GEOCODE) {}
void XelGeoClear(XEL_GEOCODE) {}
int XelGeoSetType(XEL_GEOCODE, const char*, const char*, const char*, char, const char*) {
  return 1;
}
int XelGeoGetTypeName(XEL_GEOCODE, char) { return 1; }
int XelGeoNextTypeName(XEL_GEOCODE, char*, int) { return 1; }

// The three overloads differ in how the region is given: by number, by two positions, or by arrays
// of points. None records anything, so the matching Next call answers the same whether or not a
// listing was started.
int XelGeoStartListObject(XEL_GEOCODE, char, const char*, unsigned long, const char*) {
  return 1;
}
int XelGeoStartListObject(XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&,
                          const char*) {
  return 1;
}
int XelGeoStartListObject(XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const,
                          int) {
  return 1;
}
// The text buffer isn't even terminated here, so it must hold a valid string before the call if
// the caller goes on to read it.
int XelGeoNextListObject(XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&) { return 1; }

int XelGeoStartFuzzySearch(XEL_GEOCODE, char, const char*, unsigned long, const char*,
                           const char*) {
  return 1;
}
int XelGeoStartFuzzySearch(XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&,
                           const char*, const char*) {
  return 1;
}
int XelGeoStartFuzzySearch(XEL_GEOCODE, char, const char*, tagLonLat* const* const,
                           int* const, int, const char*) {
  return 1;
}
int XelGeoNextFuzzyName(XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&) { return 1; }

int XelGeoStartPrefixMatch(XEL_GEOCODE, char, const char*, unsigned long, const char*,
                           const char*) {
  return 1;
}
int XelGeoStartPrefixMatch(XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&,
                           const char*, const char*) {
  return 1;
}
int XelGeoStartPrefixMatch(XEL_GEOCODE, char, const char*, tagLonLat* const* const,
                           int* const, int, const char*) {
  return 1;
}
int XelGeoNextPrefixName(XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&) { return 1; }

int XelGeoObjectPosition(XEL_GEOCODE, const _XEL_FEATURE_ID&, tagLonLat&) { return 1; }
int XelGeoObjectPosition(XEL_GEOCODE, char, const char*, unsigned long, const char*,
                         tagLonLat&, _XEL_FEATURE_ID&, const char*) {
  return 1;
}
int XelGeoObjectPosition(XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&,
                         const char*, tagLonLat&, _XEL_FEATURE_ID&, const char*) {
  return 1;
}
int XelGeoObjectPosition(XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const,
                         int, const char*, tagLonLat&, _XEL_FEATURE_ID&) {
  return 1;
}

int XelGeoListCross(XEL_GEOCODE, const char*, unsigned long, const char*, const char*) {
  return 1;
}
int XelGeoListCross(XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&, const char*,
                    const char*) {
  return 1;
}
int XelGeoListCross(XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int,
                    const char*) {
  return 1;
}
int XelGeoNextCross(XEL_GEOCODE, char*, int, tagLonLat&) { return 1; }

int XelGeoCrossPosition(XEL_GEOCODE, const char*, unsigned long, const char*, const char*,
                        tagLonLat&, const char*) {
  return 1;
}
int XelGeoCrossPosition(XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&,
                        const char*, const char*, tagLonLat&, const char*) {
  return 1;
}
int XelGeoCrossPosition(XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int,
                        const char*, const char*, tagLonLat&) {
  return 1;
}

int XelGeoStreetNumPosition(XEL_GEOCODE, const char*, unsigned long, const char*, int,
                            tagLonLat&, const char*) {
  return 1;
}
int XelGeoStreetNumPosition(XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&,
                            const char*, int, tagLonLat&, const char*) {
  return 1;
}
int XelGeoStreetNumPosition(XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int,
                            const char*, int, tagLonLat&) {
  return 1;
}

int XelGeoListStreetNumRange(XEL_GEOCODE, const char*, unsigned long, const char*,
                             const char*) {
  return 1;
}
int XelGeoListStreetNumRange(XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&,
                             const char*, const char*) {
  return 1;
}
int XelGeoListStreetNumRange(XEL_GEOCODE, const char*, tagLonLat* const* const, int* const,
                             int, const char*) {
  return 1;
}
int XelGeoNextStreetNumRange(XEL_GEOCODE, unsigned long&, unsigned long&, unsigned long&,
                             unsigned long&) {
  return 1;
}

// Only depth 16 selects the 16-bit image; any other value, 8 or 24 included, gets the 32-bit one.
// The handle is really an Image pointer, which XelImageGetMap casts back.
XEL_IMAGE XelImageCreate(XEL_READER, unsigned short bitsPerPixel, int) {
  Image* image = bitsPerPixel == 16 ? &g_image16 : &g_image32;
  return reinterpret_cast<XEL_IMAGE>(image);
}
void XelImageDestroy(XEL_IMAGE) {}
int XelImageInit(XEL_IMAGE, void*) { return 1; }
void XelImageSetRoam(XEL_IMAGE, XEL_ROAM) {}
// Always the handle that XelRoamCreate gives, whatever was passed to XelImageSetRoam, a null
// included.
XEL_ROAM XelImageRoam(XEL_IMAGE) { return reinterpret_cast<XEL_ROAM>(&g_roam); }
int XelImageGetDrawSwitch(XEL_IMAGE, tagDrawSwicth*& table) {
  table = g_drawSwitches;
  return kDrawLevels;
}
void XelImageDrawMap(XEL_IMAGE, unsigned short) {}

// The handle must come from XelImageCreate, as it is cast without a check beyond null. For null
// the result is 0 and both outputs keep their values. Otherwise they point into static storage,
// which the caller must not free.
int XelImageGetMap(XEL_IMAGE image, const BITMAPINFO*& info, void*& bits) {
  if (image == nullptr) return 0;
  const Image* held = reinterpret_cast<const Image*>(image);
  info = reinterpret_cast<const BITMAPINFO*>(&held->info);
  bits = held->bits;
  return 1;
}

int XelImageLL2XY(XEL_IMAGE, const tagLonLat&, POINT&) { return 1; }
int XelImageXY2LL(XEL_IMAGE, const POINT&, tagLonLat&) { return 1; }
// The size is ignored: XelImageGetMap goes on describing a bitmap of kImageWidth by kImageHeight.
int XelImageSetSize(XEL_IMAGE, unsigned short, unsigned short) { return 1; }
int XelImageAdjustSize(XEL_IMAGE, unsigned short, unsigned short) { return 1; }
int XelImageSetPosition(XEL_IMAGE, const POINT&, const tagLonLat&) { return 1; }
int XelImageSetCenter(XEL_IMAGE, double, double) { return 1; }
int XelImageGetCenter(XEL_IMAGE, double&, double&) { return 1; }
void XelImageSetScale(XEL_IMAGE, double) {}
// A constant, unaffected by the setters: after setting 5000 the scale still reads 1000. Rotation
// likewise reads 0, so a set-and-read-back check can't pass with other values.
double XelImageGetScale(XEL_IMAGE) { return 1000.0; }
void XelImageSetRotation(XEL_IMAGE, double) {}
double XelImageGetRotation(XEL_IMAGE) { return 0.0; }
int XelImageAdjustCenter(XEL_IMAGE, int, int) { return 1; }
void XelImageAdjustScale(XEL_IMAGE, double) {}
void XelImageAdjustRotation(XEL_IMAGE, double) {}
void XelImageCenterMap(XEL_IMAGE) {}
int XelImageRescaleAndTranslateToFit(XEL_IMAGE, _XEL_FEATURE_ID*, int, double, int) {
  return 1;
}
int XelImageRescaleAndTranslateToFit(XEL_IMAGE, double, double, double, double, double, int) {
  return 1;
}
int XelImageRescaleAndTranslateToFit(XEL_IMAGE, unsigned long, int, int) { return 1; }

void XelImageSetMaxSize(XEL_IMAGE, unsigned short, unsigned short) {}
// Echoes its argument, so a request for 200 labels reads as 200 granted.
unsigned short XelImageSetMaxLabelNum(XEL_IMAGE, unsigned short n) { return n; }
int XelImageSetDrawPoint(XEL_IMAGE, int) { return 1; }
int XelImageSetDrawLine(XEL_IMAGE, int) { return 1; }
int XelImageSetDrawArea(XEL_IMAGE, int) { return 1; }
int XelImageSetDrawLight(XEL_IMAGE, int) { return 1; }
int XelImageSetDrawAda(XEL_IMAGE, int) { return 1; }
void XelImageSetPageCode(XEL_IMAGE, unsigned long) {}
void XelImageSetEyePosition(XEL_IMAGE, long, long, long) {}
int XelImageGetEyePosition(XEL_IMAGE, long&, long&, long&) { return 1; }
void XelImageSetPerspective(XEL_IMAGE, double, long, long) {}
int XelImageGetPerspective(XEL_IMAGE, double&, long&, long&) { return 1; }

int XelImagePolyline(XEL_IMAGE, tagLonLat*, int, int, unsigned long, int) { return 1; }
int XelImagePolygon(XEL_IMAGE, tagLonLat*, int, int, unsigned long, unsigned long) {
  return 1;
}
int XelImageNearest(XEL_IMAGE, const POINT&, unsigned short, _XEL_FEATURE_ID*,
                    unsigned short) {
  return 1;
}
// The callback and its argument are neither stored nor called, so overlay drawing code doesn't run
// with this engine.
void XelImageSetExternalDrawOverlay(XEL_IMAGE, XEL_OVERLAY_CALLBACK, void*) {}
