// The soak's operations on the map service: view changes (centre, scale, rotation, size,
// the 3D eye and perspective), drawing into the device context in both depths, layer
// switches, style switches, conversions, picking and fitting, and new images.
#ifndef QX_SOAK_VIEW_OPS_H
#define QX_SOAK_VIEW_OPS_H

#include <cstddef>
#include <memory>

#include "SoakState.h"

namespace QxSoak {

class ViewOps {
 public:
  explicit ViewOps(SoakState& state);
  // Takes the overlay off the service, which keeps only a pointer to it.
  ~ViewOps();
  ViewOps(const ViewOps&) = delete;
  ViewOps& operator=(const ViewOps&) = delete;

  // One operation of the kind `kind` (below kKinds), its arguments from the generator.
  void Run(std::size_t kind);
  static constexpr std::size_t kKinds = 12;
  // How many drawings were made, flat and in 3D.
  std::size_t FlatDraws() const { return flatDraws_; }
  std::size_t Draws3D() const { return draws3D_; }

 private:
  void MoveCentre();
  void ChangeScale();
  void Turn();
  void Resize();
  void ChangeCamera();
  void Draw();
  void SwitchLayers();
  void SwitchStyle();
  void Convert();
  void Pick();
  void Fit();
  void NewImage();

  // A position to look at: mostly within the open files, sometimes anywhere.
  tagLonLat SomePosition();
  tagLonLat Centre() const;
  void CheckViewKept(const tagLonLat& centre, double scale, double rotation, const char* what);
  void CheckBackground(int width, int height);

  class Overlay;

  SoakState& state_;
  SoakRandom& random_;
  std::unique_ptr<Overlay> overlay_;
  std::size_t flatDraws_ = 0;
  std::size_t draws3D_ = 0;
};

}  // namespace QxSoak

#endif  // QX_SOAK_VIEW_OPS_H
