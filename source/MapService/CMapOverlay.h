// The overlay that the application draws over the map: the map service calls it
// whenever the engine draws the overlay of the map image.
#ifndef QX_MAPDATA_MAPSERVICE_CMAPOVERLAY_H
#define QX_MAPDATA_MAPSERVICE_CMAPOVERLAY_H

namespace Velmor {

// Implemented by the application. The library never creates, copies or destroys an
// overlay; one that is set must stay valid until SetOverlay replaces it.
class CMapOverlay {
 public:
  // Draws the overlay; `param` is the value GetDrawParam gave when the overlay was set.
  virtual void Draw(void* param) = 0;
  // The parameter that every later Draw call receives; asked once, by SetOverlay.
  virtual void* GetDrawParam() = 0;

 protected:
  // The library holds overlays by pointer and never deletes one.
  ~CMapOverlay() {}
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CMAPOVERLAY_H
