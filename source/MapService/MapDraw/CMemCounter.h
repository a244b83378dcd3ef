// Memory counter of the drawing object: the memory in use before and after a step, and
// the text that reports the difference.
#ifndef QX_MAPDATA_MAPSERVICE_MAPDRAW_CMEMCOUNTER_H
#define QX_MAPDATA_MAPSERVICE_MAPDRAW_CMEMCOUNTER_H

#include <cstddef>
#include "QX_Integers.h"

#include <windows.h>

namespace Velmor {

struct CMemCounter {
  // The room that Format needs in its buffer, the terminating zero included.
  static const std::size_t kTextSize = 128;

  CMemCounter();

  // Records the physical and virtual memory in use into the before fields.
  void SnapshotBefore();
  // Records them into the after fields.
  void SnapshotAfter();
  // Writes "PhsMem:<p>KB VirMem:<v>KB" with the growth in kilobytes into `buf`, which
  // holds at least kTextSize characters; returns buf, or null for a null buf or when
  // formatting fails. Growth is unsigned 32-bit: less memory after than before shows as
  // the wrapped difference.
  char* Format(char* buf) const;

  MEMORYSTATUS status;  // dwLength holds the size of MEMORYSTATUS
  QxUInt32 physBefore;
  QxUInt32 physAfter;
  QxUInt32 virtBefore;
  QxUInt32 virtAfter;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_MAPDRAW_CMEMCOUNTER_H
