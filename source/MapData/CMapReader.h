// Exported wrapper over the engine's feature reader (XEL_READER): walking features,
// reading their attributes and points, finding features and handling identifiers.
#ifndef QX_MAPDATA_CMAPREADER_H
#define QX_MAPDATA_CMAPREADER_H

#include "MapData/XEL_Types.h"
#include "QX_Export.h"

namespace Velmor {

// Holds one engine feature reader. With the attached flag 0 the wrapper created the
// reader and releases it; with 1 the handle was handed in and is never released here.
// Walks, scans and attribute positions live in the engine reader, so wrappers that share
// a handle share them. Only FeaturePoints tests the handle; every other query needs one.
class QX_MAPDATA_API CMapReader {
 public:
  // An empty wrapper: no handle, attached flag 0; no engine call.
  CMapReader();
  // Holds the source's handle. A copy of an owning wrapper holds it attached, so that the
  // reader keeps its one owner; a copy of an empty or attached one takes its flag too.
  CMapReader(const CMapReader& other);
  // Takes the source's handle and flag as the copy constructor does and returns this
  // object; the reader held before is not released.
  CMapReader& operator=(const CMapReader& other);
  // Releases the reader if this wrapper owns it.
  virtual ~CMapReader();

  // Creates a reader on a file set; 1 on success, 0 when the engine cannot create one.
  int Create(XEL_FILES files);
  // Releases the reader if this wrapper owns it and drops the handle; the attached flag
  // is kept.
  void Destroy();
  // Gives up what is held (as Destroy) and holds `reader` attached; always 1.
  int Attach(XEL_READER reader);
  // Gives the handle, and ownership of an owned reader, to the caller; the handle, null
  // when there is none. The wrapper is left empty with the attached flag 0.
  XEL_READER Detach();
  // The handle, null when there is none.
  operator XEL_READER();

  // Lets the engine write two corners; the engine's result.
  int Rect(tagLonLat& first, tagLonLat& second);
  // Limits the feature walk to a rectangle; no result.
  void RectLimit(const tagLonLat& first, const tagLonLat& second);
  // Limits the feature walk by two priority values; no result.
  void PriLimit(char low, char high);
  // Limits the feature walk by a kind and a text; no result.
  void CatLimit(char kind, char* text);
  // Starts a new feature walk; no result.
  void Reset();
  // Delivers the next feature of the walk: three texts, its identifier, its points and a
  // value; the engine's result.
  int NextFeature(char* text1, char* text2, char* text3, _XEL_FEATURE_ID& id,
                  tagLonLat*& points, double& value);
  // As above without the value; the engine's result.
  int NextFeature(char* text1, char* text2, char* text3, _XEL_FEATURE_ID& id,
                  tagLonLat*& points);
  // Delivers the three texts of the next attribute; the engine's result.
  int NextAttr(char* first, char* name, char* value);
  // Lets the engine fill `ids` with features near a position; the engine's result.
  int FeatureNearest(const tagLonLat& position, double distance, _XEL_FEATURE_ID* ids,
                     int count);
  // Lets the engine point `points` at the points of a feature; the engine's result, or 0
  // without a handle (`points` then unchanged).
  int FeaturePoints(_XEL_FEATURE_ID id, tagLonLat*& points);
  // Lets the engine write the three texts of the attribute `index` of a feature; 0 without
  // an engine call when `id` names no feature, otherwise the engine's result.
  int FeatureOneAttr(const _XEL_FEATURE_ID& id, int index, char* first, char* name,
                     char* value);
  // Searches the first 50 attributes of a feature for `name`, ignoring letter case; with
  // a non-zero `condition` only an attribute whose first text has '-' as its fourth
  // character counts. 1 when found, its value then copied into `value`, which needs room
  // for 301 bytes; 0 when `id` names no feature, the engine has no further attribute or
  // none matches, `value` then unchanged.
  int FeatureOneAttr(_XEL_FEATURE_ID id, const char* name, char* value, int condition);
  // Searches a feature for `nameIfReversed` when the engine calls `id` reversed (on the
  // engine's reversal of a copy), otherwise for `nameOtherwise`; results as the search
  // by name with condition 0. The caller's `id` is never changed.
  int FeatureOneAttr(_XEL_FEATURE_ID id, const char* nameIfReversed, const char* nameOtherwise,
                     char* value);
  // Starts a scan over all feature identifiers; no result.
  void ScanAllIDs();
  // Delivers the next identifier of the scan; the engine's result.
  int NextID(_XEL_FEATURE_ID& id);
  // Lets the engine rewrite an identifier in place as its reversed form; no result.
  void ReverseFeature(_XEL_FEATURE_ID& id);
  // Whether the engine calls an identifier reversed; the engine's result.
  int IsReverseFeature(const _XEL_FEATURE_ID& id);
  // Whether the engine calls two identifiers the same feature; the engine's result.
  int IsSameFeature(const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b);

 private:
  XEL_READER m_handle;
  int m_attached;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CMAPREADER_H
