// Exported wrapper over the engine's set of open map data files (XEL_FILES): creating and
// configuring the set, opening and closing files and reading the bounds of the open data.
#ifndef QX_MAPDATA_CMAPFILES_H
#define QX_MAPDATA_CMAPFILES_H

#include "MapData/XEL_Types.h"
#include "QX_Export.h"

namespace Velmor {

// Holds one engine file set. With the attached flag 0 the wrapper created the set and
// releases it; with 1 the handle was handed in and is never released here.
class QX_MAPDATA_API CMapFiles {
 public:
  // An empty wrapper: no handle, attached flag 0; no engine call.
  CMapFiles();
  // Holds the source's handle. A copy of an owning wrapper holds it attached, so that the
  // file set keeps its one owner; a copy of an empty or attached one takes its flag too.
  CMapFiles(const CMapFiles& other);
  // Takes the source's handle and flag as the copy constructor does and returns this
  // object; the file set held before is not released.
  CMapFiles& operator=(const CMapFiles& other);
  // Releases the file set if this wrapper owns it.
  virtual ~CMapFiles();

  // Creates a new, empty file set; 1 on success, 0 when the engine cannot create one.
  int Create();
  // Creates a file set and lets the engine configure it from a configuration file and a
  // data directory; 1 on success, 0 when creation fails or the engine's configuration
  // result is negative (the new set is then released).
  int Create(const char* cfgFile, const char* dataDir);
  // Creates a file set and opens the listed map files from the data set's section of the
  // configuration file; 1 when the set was created and the configuration file was read,
  // 0 when the set cannot be created or the configuration file cannot be opened.
  int CreateEx(const char* cfgFile, const char* dataDir, const char* fileList);
  // Configures the held file set; the engine's result, negative on failure.
  int Config(const char* cfgFile, const char* dataDir);
  // Releases the file set if this wrapper owns it and drops the handle; the attached
  // flag is kept.
  void Destroy();
  // Gives up what is held (as Destroy) and holds `files` attached; always 1.
  int Attach(XEL_FILES files);
  // Gives the handle, and ownership of an owned set, to the caller; the handle, null when
  // there is none. The wrapper is left empty with the attached flag 0.
  XEL_FILES Detach();
  // The handle, null when there is none.
  operator XEL_FILES();

  // Opens one more map data file into the set; the engine's result. Needs a handle.
  int OpenFile(const char* path, int option);
  // Closes one open file of the set; nothing happens without a handle.
  void CloseFile(int file);
  // Closes every open file of the set; nothing happens without a handle.
  void CloseAll();
  // Lets the engine write the two corners of the open data's bounds; the engine's result,
  // or 0 without a handle (both outputs then unchanged).
  int GetBound(tagLonLat& first, tagLonLat& second);
  // As above, in the engine's integer coordinate form.
  int GetBound(_Bin_LonLat& first, _Bin_LonLat& second);

 private:
  XEL_FILES m_handle;
  int m_attached;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CMAPFILES_H
