// The routes of qxmap serve and the work of each, one lock around the library.
#include "MapServer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "CliError.h"
#include "ConfiguredStyles.h"
#include "Geodesy.h"
#include "MapRenderer.h"
#include "Numbers.h"
#include "Output.h"
#include "Queries.h"
#include "QueryParams.h"
#include "WebTile.h"

namespace QxMap {
namespace {

// Limits of a view: the engine's scale range (metres per pixel), an image side, rotation.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 200000.0;
constexpr long kMaxSide = 4096;
constexpr double kMaxRotation = 360.0;
// A screen point may lie outside the image (a drag past its edge), within this much.
constexpr long kMaxScreenOffset = 4 * kMaxSide;
// Texts that the geocoder is asked about, in bytes.
constexpr std::size_t kMaxSearchBytes = 128;
constexpr long kMaxSearchResults = 50;
constexpr long kDefaultSearchResults = 10;
constexpr long kMaxHouseNumber = 0x7FFFFFFF;
// Features picked at a screen point: the radius in pixels and how many.
constexpr long kMaxPickRadius = 64;
constexpr long kDefaultPickRadius = 8;
constexpr long kMaxPicked = 20;
constexpr long kDefaultPicked = 5;
// The mark of a chosen place: a diamond this many pixels from its centre to a corner.
constexpr double kMarkRadiusPixels = 9.0;
constexpr double kMetresPerDegree = QxHost::Geodesy::kMetresPerDegree;
constexpr double kPi = QxHost::Geodesy::kPi;
// The screen-to-map steps that a view's answer gives are measured over this many pixels.
constexpr int kStepPixels = 100;
// Areas nest a few levels deep; the bound only guards against a cycle in bad data.
constexpr int kMaxAreaDepth = 32;
constexpr unsigned long kNoArea = 0xFFFFFFFFul;
// The pixels of one view: a large screen's worth. Drawing holds the library for a time
// that grows with them.
constexpr long kMaxViewPixels = 4096L * 1024;
// How long a request waits for the library before it is told to come again.
constexpr std::chrono::seconds kLibraryWait{5};

const std::vector<std::string> kViewParams = {"lon", "lat", "scale", "rot",  "3d",
                                              "style", "w", "h",     "bpp", "mark"};

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void SendJson(httplib::Response& response, const Json& json) {
  response.status = 200;
  response.set_content(Dump(json), "application/json");
}

void SendReason(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  response.set_content(OneLine(reason) + "\n", "text/plain; charset=utf-8");
}

// Takes the lock within `wait`, by polling try_lock: ThreadSanitizer does not see the
// timed lock that try_lock_for takes through glibc, and would call every request a race.
bool LockWithin(std::mutex& lock, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The library for one request, or a 503 when it stays busy past kLibraryWait.
class LibraryHold {
 public:
  explicit LibraryHold(std::mutex& lock) : lock_(lock), held_(LockWithin(lock, kLibraryWait)) {
    if (!held_) throw Busy();
  }
  ~LibraryHold() {
    if (held_) lock_.unlock();
  }
  LibraryHold(const LibraryHold&) = delete;
  LibraryHold& operator=(const LibraryHold&) = delete;

  struct Busy {};

 private:
  std::mutex& lock_;
  bool held_;
};

// Runs a handler: usage errors are the client's (400), a job error is a thing not found
// (404) or, where nothing can be missing, the server's own failure (500); a library that
// stays busy is a 503.
template <typename Work>
void Guarded(httplib::Response& response, int jobStatus, Work work) {
  try {
    work();
  } catch (const CliError& error) {
    SendReason(response, error.Status() == CliError::kUsage ? 400 : jobStatus, error.what());
  } catch (const LibraryHold::Busy&) {
    response.set_header("Retry-After", "1");
    SendReason(response, 503, "busy: try again");
  } catch (const std::exception& error) {
    SendReason(response, 500, std::string("internal error: ") + error.what());
  } catch (...) {
    SendReason(response, 500, "internal error");
  }
}

// A small closed diamond around `at`, drawn over the map by the view's overlay.
std::vector<tagLonLat> MarkAround(const tagLonLat& at, double scale) {
  double dLat = kMarkRadiusPixels * scale / kMetresPerDegree;
  double dLon = dLat / std::max(std::cos(at.lat * kPi / 180.0), 0.01);
  return {{at.lon, at.lat + dLat},
          {at.lon + dLon, at.lat},
          {at.lon, at.lat - dLat},
          {at.lon - dLon, at.lat},
          {at.lon, at.lat + dLat}};
}

// `styles`: the configured styles, the default first.
ViewRequest ParseView(const QueryParams& params, const std::vector<std::string>& styles) {
  ViewRequest view;
  view.frame = ViewRequest::Frame::kCenter;
  view.center.lon = params.Number("lon", -180.0, 180.0, 0, true);
  view.center.lat = params.Number("lat", -90.0, 90.0, 0, true);
  view.scale = params.Number("scale", kMinScale, kMaxScale, 0, true);
  view.rotation = params.Number("rot", -kMaxRotation, kMaxRotation, 0);
  view.threeD = params.Choice("3d", {"0", "1"}) == "1";
  view.style = params.Choice("style", styles);
  view.width = static_cast<int>(params.Integer("w", 1, kMaxSide, 800));
  view.height = static_cast<int>(params.Integer("h", 1, kMaxSide, 480));
  if (static_cast<long>(view.width) * view.height > kMaxViewPixels) {
    throw UsageError("view of " + std::to_string(view.width) + " x " +
                     std::to_string(view.height) + " pixels: at most " +
                     std::to_string(kMaxViewPixels) + " pixels");
  }
  view.bitsPerPixel = params.Choice("bpp", {"16", "32"}) == "32" ? 32 : 16;
  if (params.Has("mark")) {
    view.route = MarkAround(ParseLonLat(params.Text("mark", 64, true), "mark"), view.scale);
  }
  return view;
}

std::vector<std::string> Known(std::vector<std::string> extra) {
  extra.insert(extra.end(), kViewParams.begin(), kViewParams.end());
  return extra;
}

Json NamesOnly(const std::vector<std::string>& paths) {
  Json names = Json::array();
  for (const std::string& path : paths) names.push_back(std::filesystem::path(path).filename().string());
  return names;
}

// The host part of a Host header ("name", "1.2.3.4", "[::1]") and its port (0: none).
bool SplitHost(const std::string& value, std::string& host, int& port) {
  port = 0;
  std::size_t colon = std::string::npos;
  if (!value.empty() && value[0] == '[') {
    std::size_t close = value.find(']');
    if (close == std::string::npos) return false;
    host = value.substr(1, close - 1);
    if (close + 1 < value.size()) {
      if (value[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else {
    colon = value.find(':');
    host = value.substr(0, colon);
  }
  if (colon != std::string::npos) {
    std::string digits = value.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    port = std::stoi(digits);
  }
  return !host.empty();
}

bool IsWildcard(const std::string& address) {
  return address == "0.0.0.0" || address == "::" || address == "0:0:0:0:0:0:0:0";
}

bool IsAddressLiteral(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

MapServer::MapServer(const DataSet& data, const WebFiles& files)
    : data_(data), files_(files), renderer_(data) {
  Queries queries(data_);
  DataInfo info = queries.Info();
  info.levelScales = renderer_.LevelScales();
  info_ = ToJson(info);
  ConfiguredStyles styles(data_.ConfigFile());
  styles_.push_back(styles.DefaultName());
  for (const std::string& name : styles.Names()) {
    if (name != styles.DefaultName()) styles_.push_back(name);
  }
  info_["styles"] = styles_;
  // The page needs no paths of this machine: the names of the files are enough.
  info_["config"] = std::filesystem::path(info.config).filename().string();
  info_["files"] = NamesOnly(info.files);
  for (Json& file : info_["unopened"]) {
    file["file"] = std::filesystem::path(file["file"].get<std::string>()).filename().string();
  }
  info_["label"] = std::filesystem::path(data_.Label()).filename().string();
  Routes();
}

void MapServer::Routes() {
  // Every request is a GET with its parameters in the URL.
  server_.set_payload_max_length(0);
  server_.set_default_headers({{"Cache-Control", "no-store"},
                               {"X-Content-Type-Options", "nosniff"}});
  auto route = [this](const char* pattern,
                      void (MapServer::*handler)(const httplib::Request&, httplib::Response&)) {
    server_.Get(pattern, [this, handler](const httplib::Request& request,
                                         httplib::Response& response) {
      (this->*handler)(request, response);
    });
  };
  route("/api/info", &MapServer::Info);
  route(R"(/api/view\.png)", &MapServer::View);
  route(R"(/tiles/(\d{1,2})/(\d{1,9})/(\d{1,9})\.png)", &MapServer::Tile);
  route("/api/search", &MapServer::Search);
  route("/api/cross", &MapServer::Cross);
  route("/api/number", &MapServer::Number);
  route("/api/nearest", &MapServer::Nearest);
  route("/api/areas", &MapServer::Areas);
  route(R"(/|/index\.html|/viewer\.js|/viewer\.css)", &MapServer::Page);
  server_.set_pre_routing_handler([this](const httplib::Request& request,
                                         httplib::Response& response) {
    if (!HostServed(request.get_header_value("Host"))) {
      SendReason(response, 403, "host not served: " + request.get_header_value("Host"));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.method == "GET" || request.method == "HEAD") {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    response.set_header("Allow", "GET, HEAD");
    SendReason(response, 405, "method not allowed: " + request.method);
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
    if (!response.body.empty()) return;
    switch (response.status) {
      case 404:
        SendReason(response, 404, "not found: " + request.path);
        break;
      case 413:
        SendReason(response, 413, "request body too large: requests take no body");
        break;
      case 414:
        SendReason(response, 414, "request line too long");
        break;
      default:
        SendReason(response, response.status, "request refused");
        break;
    }
  });
}

int MapServer::Bind(const std::string& host, int port) {
  boundPort_ = server_.Bind(host, port);
  boundHost_ = host;
  return boundPort_;
}

bool MapServer::HostServed(const std::string& value) const {
  std::string host;
  int port = 0;
  if (!SplitHost(value, host, port) || (port != 0 ? port != boundPort_ : boundPort_ != 80)) {
    return false;
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A page of another site reaches a server only through a name that site controls: an
  // address as such is not one, nor is localhost.
  std::string bound = boundHost_;
  std::transform(bound.begin(), bound.end(), bound.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host == "localhost" || host == bound) return true;
  return IsWildcard(boundHost_) && IsAddressLiteral(host);
}

bool MapServer::Run() { return server_.Run(); }

void MapServer::Stop() { server_.Stop(); }

void MapServer::Info(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, {});
    SendJson(response, info_);
  });
}

void MapServer::View(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, kViewParams);
    ViewRequest view = ParseView(params, styles_);
    RenderResult result;
    Json screen;
    {
      LibraryHold hold(libraryLock_);
      result = renderer_.Draw(view);
      // How a screen point maps to the map near the centre, for the page to pan and zoom
      // by without asking.
      Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
      POINT c{view.width / 2, view.height / 2};
      POINT px{c.x + kStepPixels, c.y}, py{c.x, c.y + kStepPixels};
      tagLonLat at{0, 0}, atX{0, 0}, atY{0, 0};
      service.XY2LL(c, at);
      service.XY2LL(px, atX);
      service.XY2LL(py, atY);
      screen = {{"x", c.x},
                {"y", c.y},
                {"at", ToJson(at)},
                {"perX", {(atX.lon - at.lon) / kStepPixels, (atX.lat - at.lat) / kStepPixels}},
                {"perY", {(atY.lon - at.lon) / kStepPixels, (atY.lat - at.lat) / kStepPixels}}};
    }
    // Encoding needs no library: another view is drawn meanwhile.
    EncodeView(result);
    Json about = {{"center", ToJson(result.center)},
                  {"scale", result.scale},
                  {"level", result.level},
                  {"rotation", result.rotation},
                  {"threeD", view.threeD},
                  {"style", view.style},
                  {"width", view.width},
                  {"height", view.height},
                  {"bounds", {result.min.lon, result.min.lat, result.max.lon, result.max.lat}},
                  {"screen", screen}};
    response.set_header("X-Map-View", Dump(about));
    response.status = 200;
    response.set_content(reinterpret_cast<const char*>(result.png.data()), result.png.size(),
                         "image/png");
  });
}

void MapServer::Tile(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, {"style"});
    auto number = [&request](std::size_t index) {
      return std::strtol(request.matches[static_cast<int>(index)].str().c_str(), nullptr, 10);
    };
    ViewRequest view = WebTile::ViewOf(number(1), number(2), number(3));
    view.style = params.Choice("style", styles_);
    RenderResult result;
    {
      LibraryHold hold(libraryLock_);
      result = renderer_.Draw(view);
    }
    EncodeView(result);
    response.status = 200;
    response.set_content(reinterpret_cast<const char*>(result.png.data()), result.png.size(),
                         "image/png");
  });
}

void MapServer::Search(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, {"q", "mode", "limit"});
    std::string text = params.Text("q", kMaxSearchBytes, true);
    std::string modeName = params.Choice("mode", {"prefix", "fuzzy", "exact"});
    long limit = params.Integer("limit", 1, kMaxSearchResults, kDefaultSearchResults);
    SearchMode mode = modeName == "prefix"  ? SearchMode::kPrefix
                      : modeName == "fuzzy" ? SearchMode::kFuzzy
                                            : SearchMode::kExact;
    std::vector<Place> places;
    {
      LibraryHold hold(libraryLock_);
      Queries queries(data_);
      places = queries.Search(mode, "", text, SearchScope(), static_cast<std::size_t>(limit));
    }
    Json results = Json::array();
    for (const Place& place : places) results.push_back(ToJson(place));
    SendJson(response, {{"query", text}, {"mode", modeName}, {"results", results}});
  });
}

void MapServer::Cross(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, {"street", "other"});
    std::string street = params.Text("street", kMaxSearchBytes, true);
    std::string other = params.Text("other", kMaxSearchBytes, false);
    std::vector<Place> places;
    {
      LibraryHold hold(libraryLock_);
      Queries queries(data_);
      places = queries.Crossings(street, other);
    }
    Json results = Json::array();
    for (const Place& place : places) results.push_back(ToJson(place));
    SendJson(response, {{"street", street}, {"other", other}, {"results", results}});
  });
}

void MapServer::Number(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 404, [&] {
    QueryParams params(request, {"street", "n"});
    std::string street = params.Text("street", kMaxSearchBytes, true);
    long number = params.Integer("n", 1, kMaxHouseNumber, 0, true);
    Place place;
    {
      LibraryHold hold(libraryLock_);
      Queries queries(data_);
      place = queries.StreetNumber(street, std::to_string(number), number);
    }
    SendJson(response, {{"street", street}, {"number", number}, {"result", ToJson(place)}});
  });
}

void MapServer::Nearest(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, Known({"x", "y", "radius", "limit"}));
    ViewRequest view = ParseView(params, styles_);
    POINT point{static_cast<LONG>(params.Integer("x", -kMaxScreenOffset, kMaxScreenOffset, 0, true)),
                static_cast<LONG>(params.Integer("y", -kMaxScreenOffset, kMaxScreenOffset, 0, true))};
    long radius = params.Integer("radius", 1, kMaxPickRadius, kDefaultPickRadius);
    long limit = params.Integer("limit", 1, kMaxPicked, kDefaultPicked);
    tagLonLat at{0, 0};
    std::vector<Feature> features;
    {
      LibraryHold hold(libraryLock_);
      // The service picks on the view it drew last: draw this one first.
      renderer_.Render(view);
      Velmor::CMapService& service = Velmor::CMapCreate::GetMapService(nullptr);
      // Far outside a zoomed-out view, or above the horizon of a 3D view, a screen point
      // has no place on the globe.
      if (!service.XY2LL(point, at) || !(std::fabs(at.lon) <= 180.0 && std::fabs(at.lat) <= 90.0)) {
        SendReason(response, 404, "that point lies off the map");
        return;
      }
      std::vector<_XEL_FEATURE_ID> ids(static_cast<std::size_t>(limit));
      int found = service.Nearest(point, static_cast<unsigned short>(radius), ids.data(),
                                  static_cast<unsigned short>(limit));
      Queries queries(data_);
      for (int i = 0; i < found && i < limit; ++i) {
        features.push_back(queries.ReadFeature(ids[static_cast<std::size_t>(i)]));
      }
    }
    Json results = Json::array();
    for (const Feature& feature : features) results.push_back(ToJson(feature));
    SendJson(response, {{"position", ToJson(at)}, {"results", results}});
  });
}

void MapServer::Areas(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    QueryParams params(request, {"lon", "lat"});
    tagLonLat at{params.Number("lon", -180.0, 180.0, 0, true),
                 params.Number("lat", -90.0, 90.0, 0, true)};
    Json chains = Json::array();
    {
      LibraryHold hold(libraryLock_);
      Queries queries(data_);
      Velmor::CRoam& roam = data_.Center().GetRoam();
      // Each map file has its own hierarchy: from its root down through the child that
      // holds the position, as long as there is one.
      for (unsigned long root : queries.RootAreas()) {
        tagLonLat min{0, 0}, max{0, 0};
        roam.GetAdaBound(root, min, max);
        if (at.lon < min.lon || at.lon > max.lon || at.lat < min.lat || at.lat > max.lat) continue;
        Json chain = Json::array();
        unsigned long code = root;
        for (int depth = 0; depth <= kMaxAreaDepth; ++depth) {
          AreaNode node;
          node.code = static_cast<std::uint32_t>(code & 0xFFFFFFFFul);
          unsigned long level = 0;
          tagLonLat label{0, 0};
          char name[256] = {0};
          if (roam.GetAdaAttr(code, level, label, name) > 0) {
            node.name = name;
            node.level = static_cast<long>(level);
          }
          roam.GetAdaBound(code, node.min, node.max);
          Json record = ToJson(node);
          record.erase("children");
          chain.push_back(record);
          unsigned long child = roam.ChildAda(code, at) & 0xFFFFFFFFul;
          if (child == 0 || child == kNoArea || child == code) break;
          code = child;
        }
        chains.push_back(chain);
      }
    }
    SendJson(response, {{"position", ToJson(at)}, {"areas", chains}});
  });
}

void MapServer::Page(const httplib::Request& request, httplib::Response& response) {
  Guarded(response, 500, [&] {
    std::string body, mediaType;
    if (!files_.Read(request.path, body, mediaType)) {
      SendReason(response, 404, "not found: " + request.path);
      return;
    }
    response.status = 200;
    response.set_content(body, mediaType);
  });
}

}  // namespace QxMap
