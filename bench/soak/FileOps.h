// The soak's operations on the file set of the map service's center while its reader,
// area object, geocoder and the service's image are in use: closing and opening map
// files, refused opens, closing all, buffer sizes, the center opened anew, and a second
// center open beside it.
#ifndef QX_SOAK_FILE_OPS_H
#define QX_SOAK_FILE_OPS_H

#include <cstddef>

#include "SoakState.h"

namespace QxSoak {

class FileOps {
 public:
  explicit FileOps(SoakState& state);

  // One operation of the kind `kind` (below kKinds), its arguments from the generator.
  void Run(std::size_t kind);
  static constexpr std::size_t kKinds = 6;
  // How many map files were opened and closed.
  std::size_t Opens() const { return opens_; }
  std::size_t Closes() const { return closes_; }

 private:
  void CloseOne();
  void OpenOne();
  void RefusedOpen();
  void CloseAll();
  void BufferSize();
  void Reopen();
  void NumbersRound();
  void SecondCenter();

  // Starts a walk and a search so that the file change can be seen to end them; whether
  // each delivered something.
  void StartSequences(bool& walking, bool& searching);
  void CheckSequencesEnded(bool walking, bool searching, const char* what);
  // The file set's bounds and the reader's are those of the open files.
  void CheckBounds(const char* what);

  SoakState& state_;
  SoakRandom& random_;
  std::size_t opens_ = 0;
  std::size_t closes_ = 0;
};

}  // namespace QxSoak

#endif  // QX_SOAK_FILE_OPS_H
