// What a file is, told from its first bytes without opening it as a database: a map file
// (of which format version), some other SQLite database, OpenStreetMap data, or else.
// The compiler asks before it replaces a file; the tools ask to say why a file did not open.
#ifndef QX_HOST_FILE_SNIFF_H
#define QX_HOST_FILE_SNIFF_H

#include <string>

namespace QxHost {

class FileSniff {
 public:
  enum class Kind {
    kMissing,        // no such file, or not readable
    kEmpty,          // a file of no bytes
    kMapFile,        // an SQLite database with the map file's application id
    kOtherDatabase,  // an SQLite database of something else
    kOsmData,        // OpenStreetMap XML, PBF, OPL or a compressed file of them
    kOther,
  };

  // Reads the start of `path`; the kind is kMissing when it cannot be read.
  static FileSniff Of(const std::string& path);

  Kind kind = Kind::kMissing;
  int version = 0;  // the format version a map file's header names (kMapFile only)
};

}  // namespace QxHost

#endif  // QX_HOST_FILE_SNIFF_H
