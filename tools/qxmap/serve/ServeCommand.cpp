// qxmap serve: opens the data set and serves the viewer page on a local port until the
// process is told to stop (Ctrl-C or SIGTERM).
#include <arpa/inet.h>
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "ArgParser.h"
#include "CliError.h"
#include "Commands.h"
#include "DataSet.h"
#include "MapServer.h"
#include "Numbers.h"
#include "WebFiles.h"

namespace QxMap {
namespace {

constexpr long kDefaultPort = 8080;
constexpr long kMaxPort = 65535;
constexpr const char* kDefaultBind = "127.0.0.1";

// Waits for SIGINT or SIGTERM on a thread of its own and stops the server then, so that
// the server ends by returning from Run and every object is destroyed in order. The
// signals are blocked in every thread, the request threads included.
class StopOnSignal {
 public:
  explicit StopOnSignal(MapServer& server) : server_(server) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    waiter_ = std::thread([this] {
      int signal = 0;
      sigwait(&signals_, &signal);
      server_.Stop();
    });
  }
  // Wakes the waiter when the server ended on its own.
  ~StopOnSignal() {
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

 private:
  MapServer& server_;
  sigset_t signals_;
  std::thread waiter_;
};

// Whether `address` reaches this machine alone: the loopback addresses and localhost.
bool IsLoopback(const std::string& address) {
  if (address == "localhost" || address == "::1") return true;
  in_addr v4{};
  return inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

int RunServe(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"port", true, ""}, {"bind", true, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(0, 0, "");
  long port = parser.Has("port") ? ParseInteger(parser.Value("port"), "--port", 0, kMaxPort)
                                 : kDefaultPort;
  std::string bind = parser.Value("bind", kDefaultBind);
  if (bind.empty()) throw UsageError("empty --bind address");

  WebFiles files;
  DataSet data;
  data.Open(parser.Value("data"));
  MapServer server(data, files);
  int bound = server.Bind(bind, static_cast<int>(port));
  if (bound <= 0) {
    throw JobError("cannot listen on " + bind + " port " + std::to_string(port) +
                   (port != 0 ? ": the port is in use or not open to this user" : ""));
  }
  if (!IsLoopback(bind)) {
    std::cerr << "qxmap: serve: warning: listening on " << bind
              << " beyond this machine: whoever reaches that address can read the map data"
              << std::endl;
  }
  std::string host = bind.find(':') != std::string::npos ? "[" + bind + "]" : bind;
  bool served = false;
  {
    // Signals are taken before the address is printed: a caller may stop the server as
    // soon as it has read it.
    StopOnSignal stop(server);
    std::cout << "http://" << host << ":" << bound << "/" << std::endl;
    served = server.Run();
  }
  if (!served) throw JobError("serving on port " + std::to_string(bound) + " failed");
  return 0;
}

}  // namespace QxMap
