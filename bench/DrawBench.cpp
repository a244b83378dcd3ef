// Drawing an unchanged 800 by 480 view onto a memory device context with the map service
// against memcpy of the same number of bytes from the engine's bitmap to the context's
// pixels. With no view change the engine draws nothing, so what is left is the copy.
#include <cstring>

#include <QxMemoryDC.h>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BenchEngine.h"
#include "Comparison.h"
#include "MapData/XEL_Image.h"
#include "MapService/CMapCreate.h"
#include "MapService/CMapService.h"

namespace QxBench {
namespace {

constexpr double kDrawMaxRatio = 1.5;
constexpr int kWholeView = -1;  // DrawToDC copies the view size when given -1

// A memory device context of the view's size, freed when the benchmark ends.
class ViewContext {
 public:
  explicit ViewContext(int bitsPerPixel)
      : m_dc(QxCreateMemoryDC(BenchEngine::kImageWidth, BenchEngine::kImageHeight,
                              bitsPerPixel)) {}
  ~ViewContext() { QxDeleteMemoryDC(m_dc); }
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
};

// Creates the service's image for dc and sets the view; false when the service refuses.
bool PrepareService(Velmor::CMapService& service, HDC dc) {
  return service.Create("bench.cfg", "", dc) == 1 &&
         service.SetSize(BenchEngine::kImageWidth, BenchEngine::kImageHeight, 0, 0) == 1 &&
         service.DrawToDC(dc, 0, 0, kWholeView, kWholeView, 0 /* option */) == 1;
}

void OursDrawCached(benchmark::State& state, int bitsPerPixel) {
  ViewContext dc(bitsPerPixel);
  Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
  if (dc.Get() == nullptr || !PrepareService(service, dc.Get())) {
    state.SkipWithError("cannot create the map image for the device context");
    return;
  }
  AllocationScope allocations;
  for (auto _ : state) {
    int result = service.DrawToDC(dc.Get(), 0, 0, kWholeView, kWholeView, 0 /* option */);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
}

// The same bytes copied in one block, from the same bitmap into the same pixels.
void BaselineDrawCached(benchmark::State& state, int bitsPerPixel) {
  ViewContext dc(bitsPerPixel);
  Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  if (dc.Get() == nullptr || !PrepareService(service, dc.Get()) ||
      XelImageGetMap(service.GetImage(), info, bits) == 0) {
    state.SkipWithError("cannot create the map image for the device context");
    return;
  }
  void* pixels = QxMemoryDCPixels(dc.Get(), nullptr);
  const std::size_t bytes = static_cast<std::size_t>(BenchEngine::kImageWidth) *
                            BenchEngine::kImageHeight * (bitsPerPixel / 8);
  AllocationScope allocations;
  for (auto _ : state) {
    std::memcpy(pixels, bits, bytes);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
}

void OursDraw16(benchmark::State& state) { OursDrawCached(state, 16); }
void BaselineDraw16(benchmark::State& state) { BaselineDrawCached(state, 16); }
void OursDraw32(benchmark::State& state) { OursDrawCached(state, 32); }
void BaselineDraw32(benchmark::State& state) { BaselineDrawCached(state, 32); }

const bool kRegistered =
    RegisterComparison({"draw-cached/16", kDrawMaxRatio, 0.0}, OursDraw16, BaselineDraw16,
                       benchmark::kMicrosecond) &&
    RegisterComparison({"draw-cached/32", kDrawMaxRatio, 0.0}, OursDraw32, BaselineDraw32,
                       benchmark::kMicrosecond);

}  // namespace
}  // namespace QxBench
