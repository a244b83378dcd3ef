// Drawing a view through the map service into a memory device context.
#include "MapRenderer.h"

#include <QxMemoryDC.h>

#include <utility>

#include "CliError.h"
#include "ConfiguredStyles.h"
#include "PngImage.h"
#include "Queries.h"

namespace QxMap {
namespace {

// The scale that --center shows when no scale or level is given: streets and houses.
constexpr double kDefaultCenterScale = 2.0;
// A fitted frame leaves this many pixels around the data; the fit sets the scale too.
constexpr double kFitMarginPixels = 8.0;
constexpr int kFitMarginArea = 8;
// A box is shown whole: one pixel around it keeps its edges in view after rounding.
constexpr double kBoxMarginPixels = 1.0;
constexpr unsigned char kFitSetsScale = 0;
// GetScaleByLevel takes any level into the range of levels: more than this many levels
// are never looked for.
constexpr int kMaxLevels = 64;
// The 3D camera: eye distance behind and above the centre in view heights, the field of
// view in degrees and the picture row (percent from the top) where the centre appears.
constexpr double kEyeBack = 0.9;
constexpr double kEyeHeight = 0.55;
constexpr double kFieldOfView = 50.0;
constexpr long kCentreRowPercent = 60;
// DrawToDC's last argument: draw the map as configured.
constexpr unsigned short kDrawOption = 0;
// The route's line: width in pixels and colour (COLORREF 0x00BBGGRR).
constexpr int kRouteWidth = 5;
constexpr unsigned long kRouteColor = 0x00D04010;

// Draws the route over the map whenever the engine draws the overlay.
class RouteOverlay : public Velmor::CMapOverlay {
 public:
  RouteOverlay(Velmor::CMapService& service, std::vector<tagLonLat> points)
      : service_(service), points_(std::move(points)) {}
  void Draw(void*) override {
    service_.Polyline(points_.data(), static_cast<int>(points_.size()), kRouteWidth,
                      kRouteColor, 0 /* a solid line */);
  }
  void* GetDrawParam() override { return this; }

 private:
  Velmor::CMapService& service_;
  std::vector<tagLonLat> points_;
};

// The scale of each draw level of the created image, level 0 first.
std::vector<double> ScalesOf(Velmor::CMapService& service) {
  std::vector<double> scales;
  for (int level = 0; level < kMaxLevels; ++level) {
    double scale = service.GetScaleByLevel(level);
    // Past the last level the service gives the last level's scale again.
    if (scale < 0 || (!scales.empty() && scale == scales.back())) break;
    scales.push_back(scale);
  }
  return scales;
}

// Counts the map images created through the map service in this process; 0 is none.
unsigned long g_creations = 0;

// The map service's refusal, with the image library's reason when its reader of the
// style sections gives one (the file, the line and what is wrong).
CliError CreateFailure(const std::string& configFile, const std::string& style) {
  std::string reason = ConfiguredStyles(configFile).Problem(style);
  if (!reason.empty()) return JobError("cannot draw: " + reason);
  return JobError("the map service cannot create a map image from " + configFile +
                  (style.empty() ? "" : " with style " + style));
}

}  // namespace

// Owns one memory device context of the Windows stand-in.
class MapRenderer::MemoryDC {
 public:
  MemoryDC(int width, int height, int bitsPerPixel)
      : dc_(QxCreateMemoryDC(width, height, bitsPerPixel)) {}
  ~MemoryDC() { QxDeleteMemoryDC(dc_); }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

MapRenderer::MapRenderer(const DataSet& data) : data_(data) {}

MapRenderer::~MapRenderer() = default;

std::vector<double> MapRenderer::LevelScales() {
  MemoryDC dc(1, 1, 16);
  Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
  ++g_creations;
  if (dc.Get() == nullptr || !service.Create(data_.ConfigFile().c_str(), "" /* the configured style */, dc.Get())) {
    throw CreateFailure(data_.ConfigFile(), "");
  }
  return ScalesOf(service);
}

void MapRenderer::Prepare(const ViewRequest& request) {
  if (dc_ != nullptr && creation_ == g_creations && width_ == request.width &&
      height_ == request.height && bitsPerPixel_ == request.bitsPerPixel &&
      style_ == request.style) {
    return;
  }
  dc_.reset();
  creation_ = 0;
  auto dc = std::make_unique<MemoryDC>(request.width, request.height, request.bitsPerPixel);
  if (dc->Get() == nullptr) throw JobError("cannot make a device context of that size");
  Velmor::CDORVCenter& center = data_.Center();
  // The area object keeps the colours of the areas per style; the image its own.
  if (!center.GetRoam().Config(data_.ConfigFile().c_str(), request.style.c_str())) {
    throw JobError("style " + request.style + " is not defined in " + data_.ConfigFile());
  }
  Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
  ++g_creations;
  if (!service.Create(data_.ConfigFile().c_str(), request.style.c_str(), dc->Get())) {
    throw CreateFailure(data_.ConfigFile(), request.style);
  }
  service.SetSize(static_cast<unsigned short>(request.width),
                  static_cast<unsigned short>(request.height), 0, 0);
  dc_ = std::move(dc);
  width_ = request.width;
  height_ = request.height;
  bitsPerPixel_ = request.bitsPerPixel;
  style_ = request.style;
  creation_ = g_creations;
}

RenderResult MapRenderer::Render(const ViewRequest& request) {
  RenderResult result = Draw(request);
  EncodeView(result);
  return result;
}

RenderResult MapRenderer::Draw(const ViewRequest& request) {
  Prepare(request);
  HDC dc = dc_->Get();
  Velmor::CDORVCenter& center = data_.Center();
  Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
  // A kept image still holds the last view's turn and camera: every view sets its own.
  // Turned first, so that a fitted frame fits the turned view.
  service.SetRotation(request.rotation);
  service.Set3DMode(0);
  switch (request.frame) {
    case ViewRequest::Frame::kCenter:
      if (!service.SetCenter(request.center)) throw JobError("the map service refused the centre");
      service.SetScale(kDefaultCenterScale);
      break;
    case ViewRequest::Frame::kArea: {
      Queries queries(data_);
      std::uint32_t code = queries.FindArea(request.area);
      if (!service.RescaleAndTranslateToFit(code, kFitMarginArea, kFitSetsScale)) {
        throw JobError("area '" + request.area + "' has no bounds to show");
      }
      break;
    }
    case ViewRequest::Frame::kBox:
      if (!service.RescaleAndTranslateToFit(request.boxMin.lon, request.boxMin.lat,
                                            request.boxMax.lon, request.boxMax.lat,
                                            kBoxMarginPixels,
                                            kFitSetsScale)) {
        throw JobError("the map service cannot show that box");
      }
      break;
    case ViewRequest::Frame::kFit: {
      tagLonLat min{0, 0}, max{0, 0};
      if (center.GetMapFile().GetBound(min, max) <= 0 ||
          !service.RescaleAndTranslateToFit(min.lon, min.lat, max.lon, max.lat,
                                            kFitMarginPixels, kFitSetsScale)) {
        throw JobError("the data set has no bounds to show");
      }
      break;
    }
  }
  if (request.level >= 0) {
    std::vector<double> scales = ScalesOf(service);
    if (static_cast<std::size_t>(request.level) >= scales.size()) {
      throw UsageError("--level out of range: '" + std::to_string(request.level) + "' (0 to " +
                       std::to_string(static_cast<long>(scales.size()) - 1) + ")");
    }
    service.SetScale(scales[static_cast<std::size_t>(request.level)]);
  }
  if (request.scale > 0) service.SetScale(request.scale);
  if (request.threeD) {
    // The eye stands behind the bottom edge of the view and looks down at its centre,
    // in ground pixels relative to the centre (x right, y down the picture, z up).
    service.Set3DMode(1);
    service.SetEyePosition(0, static_cast<long>(request.height * kEyeBack),
                           static_cast<long>(request.height * kEyeHeight));
    service.SetPerspective(kFieldOfView, 0 /* the engine's far limit */,
                           kCentreRowPercent);
  }

  RouteOverlay route(service, request.route);
  if (!request.route.empty()) service.SetOverlay(&route);
  int drawn = service.DrawToDC(dc, 0, 0, request.width, request.height, kDrawOption);
  // The overlay lives only for this drawing.
  if (!request.route.empty()) service.SetOverlay(nullptr);
  if (!drawn) throw JobError("the map service drew nothing");

  int stride = 0;
  const auto* pixels = static_cast<const std::uint8_t*>(QxMemoryDCPixels(dc, &stride));
  if (pixels == nullptr || stride < 1) throw JobError("the device context holds no pixels");
  RenderResult result;
  result.pixels.assign(pixels, pixels + static_cast<std::size_t>(stride) * request.height);
  result.stride = stride;
  result.width = request.width;
  result.height = request.height;
  result.bitsPerPixel = request.bitsPerPixel;
  service.GetCenter(result.center);
  result.scale = service.GetScale();
  result.level = service.GetLevelByScale(result.scale);
  result.rotation = service.GetRotation();
  service.GetViewBound(result.min, result.max);
  return result;
}

void EncodeView(RenderResult& result) {
  result.png = EncodePng(result.pixels.data(), result.width, result.height, result.stride,
                         result.bitsPerPixel);
  result.pixels = std::vector<std::uint8_t>();
}

}  // namespace QxMap
