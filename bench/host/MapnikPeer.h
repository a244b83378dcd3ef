// Mapnik as the map image's peer in the benchmark: the same features, copied from a map
// file into a database that Mapnik's sqlite plug-in reads (WKB in EPSG:3857 with its
// R*Tree), drawn with a style equivalent to the engine's at each benchmarked view.
#ifndef QX_HOST_BENCH_MAPNIK_PEER_H
#define QX_HOST_BENCH_MAPNIK_PEER_H

#include <memory>
#include <string>
#include <vector>

namespace QxHostBench {

// One view of the benchmark: its centre and scale (metres per pixel at the centre).
struct BenchView {
  double lon = 0.0;
  double lat = 0.0;
  double scale = 1.0;
};

class MapnikPeer {
 public:
  MapnikPeer();
  ~MapnikPeer();
  // Copies the features of `mapFile` into `copyFile` with the drawing attributes of
  // `style` in `cfgFile` for every view, then loads one Mapnik map per view. False with
  // the reason when any step fails.
  bool Prepare(const std::string& mapFile, const std::string& copyFile, const std::string& cfgFile,
               const std::string& style, const std::vector<BenchView>& views, int width,
               int height, std::string& error);
  // Draws view `index` into an image of the prepared size.
  void Draw(std::size_t index);
  // Writes the last drawing as PNG.
  bool WritePng(const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when the benchmark was built with Mapnik.
bool HaveMapnik();

}  // namespace QxHostBench

#endif  // QX_HOST_BENCH_MAPNIK_PEER_H
