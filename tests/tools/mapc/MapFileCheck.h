// What every map file that mapc writes must hold, checked on a finished file: the
// format's identity, counts that agree with the rows, geometries that decode with closed
// rings inside the file's bounds, texts that are UTF-8 within the documented limits; and
// the host engine opens it and walks every feature with texts that fit its buffers.
#ifndef QX_TESTS_MAPC_MAP_FILE_CHECK_H
#define QX_TESTS_MAPC_MAP_FILE_CHECK_H

#include <string>

class MapFileCheck {
 public:
  // The first rule that the file at `path` breaks, or empty when it holds them all.
  static std::string Problem(const std::string& path);
};

#endif  // QX_TESTS_MAPC_MAP_FILE_CHECK_H
