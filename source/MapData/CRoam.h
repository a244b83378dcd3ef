// Exported wrapper over the engine's administrative-area object (XEL_ROAM): the area
// hierarchy, area bounds and attributes, lookups by name and position, regions, colours.
#ifndef QX_MAPDATA_CROAM_H
#define QX_MAPDATA_CROAM_H

#include "MapData/XEL_Types.h"
#include "QX_Export.h"

namespace Velmor {

// Holds one engine administrative-area object. With the attached flag 0 the wrapper
// created the object and releases it; with 1 the handle was handed in and is never
// released here. Area codes are 32-bit values that go back to the engine unchanged;
// region reading keeps its position in the engine object. Every query needs a handle.
class QX_MAPDATA_API CRoam {
 public:
  // An empty wrapper: no handle, attached flag 0; no engine call.
  CRoam();
  // Holds the source's handle. A copy of an owning wrapper holds it attached, so that the
  // area object keeps its one owner; a copy of an empty or attached one takes its flag too.
  CRoam(const CRoam& other);
  // Takes the source's handle and flag as the copy constructor does and returns this
  // object; the area object held before is not released.
  CRoam& operator=(const CRoam& other);
  // Releases the area object if this wrapper owns it.
  virtual ~CRoam();

  // Creates an area object on a file set; 1 on success, 0 when the engine cannot create
  // one.
  int Create(XEL_FILES files);
  // Creates an area object and lets the engine configure it from a configuration file and
  // a second text; 1 on success, 0 when creation fails or the engine's configuration
  // result is 0 (the new object is then released).
  int Create(XEL_FILES files, const char* cfgFile, const char* arg);
  // Configures the held area object; the engine's result, 0 on failure.
  int Config(const char* cfgFile, const char* arg);
  // Releases the area object if this wrapper owns it and drops the handle; the attached
  // flag is kept.
  void Destroy();
  // Gives up what is held (as Destroy) and holds `roam` attached; always 1.
  int Attach(XEL_ROAM roam);
  // Gives the handle, and ownership of an owned object, to the caller; the handle, null
  // when there is none. The wrapper is left empty with the attached flag 0.
  XEL_ROAM Detach();
  // The handle, null when there is none.
  operator XEL_ROAM();

  // The code of the root area; the engine's code.
  unsigned long RootAda();
  // The code of an area's parent; the engine's code.
  unsigned long ParentAda(unsigned long area);
  // The code of the child of `area` that the engine picks for a position; the engine's
  // code.
  unsigned long ChildAda(unsigned long area, const tagLonLat& position);
  // Lets the engine write up to `capacity` child codes of an area and its counter; the
  // engine's result.
  int ChildrenAda(unsigned long area, unsigned long* codes, unsigned short capacity,
                  unsigned short& count);
  // The number of children that the engine reports for an area plus one when its result
  // is above 0, else the engine's result; -1 without an engine call for the code
  // 0xFFFFFFFF.
  int GetChildAdaCount(unsigned long area);
  // The code of the area that the engine matches to two coordinates; the engine's code.
  unsigned long MatchAda(const tagLonLat& first, const tagLonLat& second);
  // The same operation as MatchAda under its second name; the engine's code.
  unsigned long RightAda(const tagLonLat& first, const tagLonLat& second);
  // Lets the engine write up to `capacity` codes of areas for a name; the engine's
  // result.
  int GetAdaID(const char* text, unsigned long* const codes, unsigned short capacity,
               int option);
  // Lets the engine write the bounds of one area; the engine's result.
  int GetAdaBound(unsigned long area, tagLonLat& first, tagLonLat& second);
  // Lets the engine write the bounds of the whole area set; no result, so the caller
  // cannot tell whether they were written.
  void Bound(tagLonLat& first, tagLonLat& second);
  // Lets the engine write a number, a position and a text for an area; the engine's
  // result.
  int GetAdaAttr(unsigned long area, unsigned long& number, tagLonLat& position, char* text);
  // Asks the engine for the regions of an area, read next with NextAdaRgn or NextRgn;
  // the engine's result.
  int RetrieveAdaRgn(unsigned long area);
  // Lets the engine point `points` at the next region's points; the engine's result.
  int NextAdaRgn(tagLonLat*& points);
  // Lets the engine write a number, a position, a text and the next region's points; the
  // engine's 32-bit result bit for bit (-1 as 4294967295).
  unsigned long NextRgn(unsigned long& number, tagLonLat& position, char* text,
                        tagLonLat*& points);
  // Lets the engine open a colour file; the engine's result.
  int OpenColorFile(const char* path, int option);
  // Lets the engine set the colour of an area; the engine's result.
  int SetAdaColor(unsigned long area, unsigned long color);

 private:
  XEL_ROAM m_handle;
  int m_attached;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CROAM_H
