// Benchmarks of qxmap serve on the sample data set: views asked over HTTP by one client
// (views per second) and by 16 clients at once (latency percentiles), beside the same
// views drawn on a kept map image in this process, with and without PNG encoding.
//
// The server is the qxmap program of the build, started once with --port 0; the views
// pan across West Oakland, 100 pixels apart, at 800 x 480 and 16 bits, as a viewer asks.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "DataSet.h"
#include "Geodesy.h"
#include "MapRenderer.h"

extern char** environ;

namespace QxHostBench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr double kScale = 2.5;  // metres per pixel: a street level of the sample style
constexpr double kCentreLon = -122.2870;
constexpr double kCentreLat = 37.8095;
constexpr int kPanSteps = 16;
constexpr double kStepPixels = 100.0;
constexpr double kMetresPerDegree = QxHost::Geodesy::kMetresPerDegree;
constexpr double kPi = 3.14159265358979323846;
constexpr int kClients = 16;
constexpr int kViewsPerClient = 25;

struct Centre {
  double lon;
  double lat;
};

// The centres of the pan: eastward, then back west one row of pixels lower.
std::vector<Centre> PanCentres() {
  std::vector<Centre> centres;
  const double step = kStepPixels * kScale / kMetresPerDegree;
  const double lonStep = step / std::cos(kCentreLat * kPi / 180.0);
  for (int i = 0; i < kPanSteps; ++i) {
    int column = i < kPanSteps / 2 ? i : kPanSteps - 1 - i;
    double row = i < kPanSteps / 2 ? 0.0 : 1.0;
    centres.push_back({kCentreLon + column * lonStep, kCentreLat - row * step});
  }
  return centres;
}

std::string ViewPath(const Centre& c) {
  char path[192];
  std::snprintf(path, sizeof path, "/api/view.png?lon=%.7f&lat=%.7f&scale=%g&w=%d&h=%d&bpp=16",
                c.lon, c.lat, kScale, kWidth, kHeight);
  return path;
}

// The qxmap serve process, started on first use and stopped at the end of the program.
class Server {
 public:
  static Server* Get() {
    static Server server;
    return server.port_ > 0 ? &server : nullptr;
  }
  int Port() const { return port_; }

  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

 private:
  Server() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = QX_QXMAP_PROGRAM;
    std::string data = QX_SAMPLE_DATA;
    char* argv[] = {program.data(), const_cast<char*>("serve"), const_cast<char*>("--data"),
                    data.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The first line is the address: http://127.0.0.1:PORT/
    std::string line;
    char c = 0;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }

  pid_t pid_ = 0;
  int port_ = 0;
};

// One view over one kept connection; false when the answer is not a picture.
bool AskView(httplib::Client& client, const Centre& centre) {
  httplib::Result result = client.Get(ViewPath(centre).c_str());
  return result && result->status == 200 && result->body.size() > 8;
}

void ServeOneClient(benchmark::State& state) {
  Server* server = Server::Get();
  if (server == nullptr) {
    state.SkipWithError("qxmap serve did not start");
    return;
  }
  httplib::Client client("127.0.0.1", server->Port());
  client.set_keep_alive(true);
  const std::vector<Centre> centres = PanCentres();
  std::size_t next = 0;
  for (auto _ : state) {
    if (!AskView(client, centres[next++ % centres.size()])) {
      state.SkipWithError("a view failed");
      return;
    }
  }
  state.counters["views/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Each iteration: 16 clients, each on its own connection, ask 25 views as fast as answers
// come; the iteration's time is the wall time of all of them.
void ServeSixteenClients(benchmark::State& state) {
  Server* server = Server::Get();
  if (server == nullptr) {
    state.SkipWithError("qxmap serve did not start");
    return;
  }
  const std::vector<Centre> centres = PanCentres();
  std::vector<double> latencies;
  bool failed = false;
  double views = 0;
  for (auto _ : state) {
    std::mutex lock;
    std::vector<std::thread> clients;
    auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", server->Port());
        client.set_keep_alive(true);
        std::vector<double> mine;
        bool ok = true;
        for (int v = 0; v < kViewsPerClient; ++v) {
          auto asked = std::chrono::steady_clock::now();
          ok = AskView(client, centres[static_cast<std::size_t>(c + v) % centres.size()]) && ok;
          mine.push_back(std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - asked).count());
        }
        std::lock_guard<std::mutex> hold(lock);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        failed = failed || !ok;
      });
    }
    for (std::thread& client : clients) client.join();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    views += kClients * kViewsPerClient;
  }
  if (failed) {
    state.SkipWithError("a view failed");
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  auto percentile = [&latencies](double p) {
    return latencies[std::min(latencies.size() - 1,
                              static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
  };
  state.counters["p50_ms"] = percentile(0.50);
  state.counters["p99_ms"] = percentile(0.99);
  state.counters["views/s"] = benchmark::Counter(views, benchmark::Counter::kIsRate);
}

// The peer: the same views drawn by the map service on an image kept in this process,
// as the server draws them, with no HTTP; with `encode` the PNG is made as well.
void KeptImage(benchmark::State& state, bool encode) {
  static QxMap::DataSet* data = nullptr;
  static QxMap::MapRenderer* renderer = nullptr;
  if (data == nullptr) {
    try {
      auto opened = std::make_unique<QxMap::DataSet>();
      opened->Open(QX_SAMPLE_DATA);
      renderer = new QxMap::MapRenderer(*opened);
      data = opened.release();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  const std::vector<Centre> centres = PanCentres();
  QxMap::ViewRequest view;
  view.frame = QxMap::ViewRequest::Frame::kCenter;
  view.scale = kScale;
  view.width = kWidth;
  view.height = kHeight;
  std::size_t next = 0;
  for (auto _ : state) {
    const Centre& c = centres[next++ % centres.size()];
    view.center = {c.lon, c.lat};
    QxMap::RenderResult result = renderer->Draw(view);
    if (encode) QxMap::EncodeView(result);
    benchmark::DoNotOptimize(result);
  }
  state.counters["views/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Serve/views/1-client", ServeOneClient)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Serve/views/16-clients", ServeSixteenClients)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Serve/kept-image/draw", KeptImage, false)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Serve/kept-image/draw+png", KeptImage, true)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace QxHostBench
