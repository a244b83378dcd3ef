// The map file in the making, under its temporary name: removed unless it is kept, also
// when mapc is interrupted by a signal, so that a stopped compile leaves nothing behind.
#ifndef QX_MAPC_TEMP_FILE_H
#define QX_MAPC_TEMP_FILE_H

#include <string>

namespace QxHost {

class TempFile {
 public:
  explicit TempFile(std::string path);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }
  // The file has been renamed into place: it is no longer removed.
  void Keep();

  // Removes the file in the making, if there is one. Only async-signal-safe calls, so
  // that a signal handler may call it.
  static void RemoveInterrupted();
  // Makes SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ (a file-size limit reached)
  // remove the file in the making before they end the process as they would have; a
  // signal that the caller had ignored stays ignored. For the program only: a caller that runs the compiler
  // in-process keeps its own signal handling.
  static void RemoveOnSignals();

 private:
  void Forget();

  std::string path_;
  bool kept_ = false;
};

}  // namespace QxHost

#endif  // QX_MAPC_TEMP_FILE_H
