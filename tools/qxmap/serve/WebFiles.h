// The viewer page's static files: a fixed list of names served from the page's folder, so
// that nothing in a request ever becomes a path.
#ifndef QXMAP_WEB_FILES_H
#define QXMAP_WEB_FILES_H

#include <string>

namespace QxMap {

class WebFiles {
 public:
  // Finds the page's folder: share/qxmap/www beside the installed program's folder, or the
  // folder of the build tree. Throws a job error saying where it looked when neither
  // holds the page.
  WebFiles();

  // The file served at `urlPath` ("/" is the page itself): its contents and media type.
  // False for a path that is not one of the page's files or a file that cannot be read.
  bool Read(const std::string& urlPath, std::string& body, std::string& mediaType) const;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace QxMap

#endif  // QXMAP_WEB_FILES_H
