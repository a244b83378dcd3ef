// The feature reader wrapper: ownership of the engine reader, the forwarding queries and
// the library's own attribute search by name and by direction.
#include "MapData/CMapReader.h"

#include "QX_Integers.h"
#include <cstring>

#include "MapData/XEL_Read.h"

namespace Velmor {

namespace {

// Buffers that the search by name hands to the engine for one attribute; the engine
// writes at most this many bytes, terminating zero included.
const int kAttrFirstSize = 6;
const int kAttrNameSize = 21;
const int kAttrValueSize = 301;
// The search by name asks the engine for attribute indexes 0 to kMaxAttrs - 1 at most.
const int kMaxAttrs = 50;
// With a condition, an attribute counts only when its first text carries this mark at
// this index.
const char kAttrMark = '-';
const int kAttrMarkIndex = 3;
// The option that every feature walk is started with.
const int kWalkStartOption = 1;

// The attached flag of a copy: a copy never becomes a second owner, so an owned reader is
// held attached; an empty or attached source passes on its own flag.
int CopiedAttachedFlag(XEL_READER handle, int attached) {
  return handle != NULL && attached == 0 ? 1 : attached;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The search by name compares every attribute name with the requested one, so it compares
// whole machine words rather than letter by letter: the requested name is lowered once,
// and each attribute name is read from a buffer of whole words.
const int kNameWordBytes = 8;
const int kNameWords = (kAttrNameSize + kNameWordBytes - 1) / kNameWordBytes;
// Room of the name buffer: the engine writes kAttrNameSize bytes at most, the rest of the
// last word is only read.
const int kAttrNameRoom = kNameWords * kNameWordBytes;

QxUInt64 LoadWord(const char* bytes) {
  QxUInt64 word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Lowers the ASCII capitals among the eight bytes of a word; every other byte, those of
// 0x80 and above included, stays as it is.
QxUInt64 LowerAsciiWord(QxUInt64 word) {
  const QxUInt64 kEachByte = QX_UINT64(0x01010101u, 0x01010101u);
  const QxUInt64 kHighBits = kEachByte * 0x80;
  const QxUInt64 low7 = word & ~kHighBits;
  // The high bit of each byte says: above 'Z', or at least 'A'; no byte carries into the
  // next, since a seven-bit value plus either constant stays below 0x100.
  const QxUInt64 aboveZ = low7 + kEachByte * (0x7F - 'Z');
  const QxUInt64 fromA = low7 + kEachByte * (0x80 - 'A');
  const QxUInt64 capitals = fromA & ~aboveZ & ~word & kHighBits;
  return word | (capitals >> 2);  // 0x80 >> 2 is 0x20, the case bit
}

// A requested attribute name, lowered and laid out in words, with a mask of the bytes
// that count: those of the name and its terminating zero.
class AttrNamePattern {
 public:
  // False when the name is longer than any attribute name can be, so that nothing matches.
  bool Set(const char* name) {
    char lowered[kAttrNameRoom] = {};
    char counted[kAttrNameRoom] = {};
    for (int i = 0;; ++i) {
      if (i == kAttrNameSize) return false;
      lowered[i] = AsciiLower(name[i]);
      counted[i] = static_cast<char>(0xFF);
      if (name[i] == '\0') break;
    }
    for (int w = 0; w < kNameWords; ++w) {
      m_lowered[w] = LoadWord(lowered + w * kNameWordBytes);
      m_counted[w] = LoadWord(counted + w * kNameWordBytes);
    }
    return true;
  }

  // True when the text in a name buffer of kAttrNameRoom bytes equals the name, ignoring
  // the case of ASCII letters. Bytes behind the text's terminating zero do not count.
  bool Matches(const char* text) const {
    QxUInt64 differing = 0;
    for (int w = 0; w < kNameWords; ++w) {
      const QxUInt64 lowered = LowerAsciiWord(LoadWord(text + w * kNameWordBytes));
      differing |= (lowered ^ m_lowered[w]) & m_counted[w];
    }
    return differing == 0;
  }

 private:
  QxUInt64 m_lowered[kNameWords];
  QxUInt64 m_counted[kNameWords];
};

// True when the first text itself reaches the mark's index and carries the mark there.
// The buffer is not cleared between attributes, so a byte past the text's end may be
// left over from an earlier, longer text and must not count.
bool HasAttrMark(const char* first) {
  for (int i = 0; i < kAttrMarkIndex; ++i) {
    if (first[i] == '\0') return false;
  }
  return first[kAttrMarkIndex] == kAttrMark;
}

}  // namespace

CMapReader::CMapReader() : m_handle(NULL), m_attached(0) {}

CMapReader::CMapReader(const CMapReader& other)
    : m_handle(other.m_handle),
      m_attached(CopiedAttachedFlag(other.m_handle, other.m_attached)) {}

CMapReader& CMapReader::operator=(const CMapReader& other) {
  // Assigning an owner to itself must leave it the owner, or its reader would never be
  // released.
  if (this == &other) return *this;
  m_handle = other.m_handle;
  m_attached = CopiedAttachedFlag(other.m_handle, other.m_attached);
  return *this;
}

CMapReader::~CMapReader() { Destroy(); }

int CMapReader::Create(XEL_FILES files) {
  Destroy();
  m_handle = XelReaderCreate(files);
  if (m_handle == NULL) return 0;
  m_attached = 0;  // this wrapper created the reader and owns it
  return 1;
}

void CMapReader::Destroy() {
  if (m_handle != NULL && m_attached == 0) XelReaderDestroy(m_handle);  // the owner releases
  m_handle = NULL;
}

int CMapReader::Attach(XEL_READER reader) {
  Destroy();
  m_attached = 1;
  m_handle = reader;
  return 1;
}

XEL_READER CMapReader::Detach() {
  XEL_READER reader = m_handle;
  m_handle = NULL;
  m_attached = 0;
  return reader;
}

CMapReader::operator XEL_READER() { return m_handle; }

int CMapReader::Rect(tagLonLat& first, tagLonLat& second) {
  return XelReaderRect(m_handle, first, second);
}

void CMapReader::RectLimit(const tagLonLat& first, const tagLonLat& second) {
  XelReaderRectLimit(m_handle, first, second);
}

void CMapReader::PriLimit(char low, char high) { XelReaderPriLimit(m_handle, low, high); }

void CMapReader::CatLimit(char kind, char* text) { XelReaderCatLimit(m_handle, kind, text); }

void CMapReader::Reset() { XelReaderReset(m_handle, NULL /* no text */, kWalkStartOption); }

int CMapReader::NextFeature(char* text1, char* text2, char* text3, _XEL_FEATURE_ID& id,
                            tagLonLat*& points, double& value) {
  return XelReaderNextFeature(m_handle, text1, text2, text3, id, points, value);
}

int CMapReader::NextFeature(char* text1, char* text2, char* text3, _XEL_FEATURE_ID& id,
                            tagLonLat*& points) {
  return XelReaderNextFeature(m_handle, text1, text2, text3, id, points);
}

int CMapReader::NextAttr(char* first, char* name, char* value) {
  return XelReaderNextAttr(m_handle, first, name, value);
}

int CMapReader::FeatureNearest(const tagLonLat& position, double distance,
                               _XEL_FEATURE_ID* ids, int count) {
  return XelFeatureNearest(m_handle, position, distance, ids, count);
}

int CMapReader::FeaturePoints(_XEL_FEATURE_ID id, tagLonLat*& points) {
  if (m_handle == NULL) return 0;
  return XelFeaturePoints(m_handle, id, points);
}

int CMapReader::FeatureOneAttr(const _XEL_FEATURE_ID& id, int index, char* first, char* name,
                               char* value) {
  if (XelFeatureIdIsNone(id)) return 0;
  return XelFeatureOneAttr(m_handle, id, index, first, name, value);
}

int CMapReader::FeatureOneAttr(_XEL_FEATURE_ID id, const char* name, char* value,
                               int condition) {
  // Zero-filled once, before the first engine call; not cleared between attributes.
  char first[kAttrFirstSize] = {};
  char attrName[kAttrNameRoom] = {};
  char attrValue[kAttrValueSize] = {};

  if (XelFeatureIdIsNone(id)) return 0;
  if (name == NULL || value == NULL) return 0;
  AttrNamePattern pattern;
  const bool nameFits = pattern.Set(name);

  for (int index = 0; index < kMaxAttrs; ++index) {
    if (XelFeatureOneAttr(m_handle, id, index, first, attrName, attrValue) == 0) return 0;
    // Keep every text terminated inside its buffer, whatever the engine wrote.
    first[kAttrFirstSize - 1] = '\0';
    attrName[kAttrNameSize - 1] = '\0';
    attrValue[kAttrValueSize - 1] = '\0';
    if (!nameFits || !pattern.Matches(attrName)) continue;
    if (condition != 0 && !HasAttrMark(first)) continue;
    // The terminated value is at most kAttrValueSize bytes, the room the caller gives.
    std::memcpy(value, attrValue, std::strlen(attrValue) + 1);
    return 1;
  }
  return 0;
}

int CMapReader::FeatureOneAttr(_XEL_FEATURE_ID id, const char* nameIfReversed,
                               const char* nameOtherwise, char* value) {
  if (XelFeatureIdIsNone(id)) return 0;
  // `id` is this operation's own copy: reversing it leaves the caller's identifier alone.
  const char* name = nameOtherwise;
  if (XelReaderIsReverseFeature(m_handle, id) != 0) {
    XelReaderReverseFeature(m_handle, id);
    name = nameIfReversed;
  }
  return FeatureOneAttr(id, name, value, 0 /* any first text */);
}

void CMapReader::ScanAllIDs() { XelReaderScanAllIDs(m_handle); }

int CMapReader::NextID(_XEL_FEATURE_ID& id) { return XelReaderNextID(m_handle, id); }

void CMapReader::ReverseFeature(_XEL_FEATURE_ID& id) { XelReaderReverseFeature(m_handle, id); }

int CMapReader::IsReverseFeature(const _XEL_FEATURE_ID& id) {
  return XelReaderIsReverseFeature(m_handle, id);
}

int CMapReader::IsSameFeature(const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b) {
  return XelReaderIsSameFeature(m_handle, a, b);
}

}  // namespace Velmor
