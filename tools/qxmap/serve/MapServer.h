// The web server of qxmap serve: the viewer page's files and a small JSON and PNG
// interface over the open data set (views drawn by the map service, name search,
// crossings, house numbers, features at a screen point, the areas holding a position and
// what the data set holds).
//
// The map service and the map data center are process-wide and keep state between calls,
// so every request that touches the library holds one lock for its whole work; requests
// are checked before they take it, so a bad request never waits, and one that waits too
// long for it is told to come again (503). Only requests that name the server by the
// address it is bound to, or as localhost, are answered, so that a page of another site
// cannot reach it through a name of its own (DNS rebinding).
#ifndef QXMAP_MAP_SERVER_H
#define QXMAP_MAP_SERVER_H

#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>
#include "DataSet.h"
#include "MapRenderer.h"
#include "HttpFront.h"
#include "Output.h"
#include "WebFiles.h"

namespace QxMap {

class MapServer {
 public:
  // Reads what the data set holds (under no lock: no request runs yet).
  MapServer(const DataSet& data, const WebFiles& files);

  // Binds `host`:`port` (0: a free port); returns the port, or -1 when it cannot.
  int Bind(const std::string& host, int port);
  // Serves until Stop; false when serving failed.
  bool Run();
  void Stop();

 private:
  void Routes();
  void Info(const httplib::Request& request, httplib::Response& response);
  void View(const httplib::Request& request, httplib::Response& response);
  void Tile(const httplib::Request& request, httplib::Response& response);
  void Search(const httplib::Request& request, httplib::Response& response);
  void Cross(const httplib::Request& request, httplib::Response& response);
  void Number(const httplib::Request& request, httplib::Response& response);
  void Nearest(const httplib::Request& request, httplib::Response& response);
  void Areas(const httplib::Request& request, httplib::Response& response);
  void Page(const httplib::Request& request, httplib::Response& response);
  // Whether a request's Host header names this server.
  bool HostServed(const std::string& host) const;

  const DataSet& data_;
  const WebFiles& files_;
  Json info_;
  std::vector<std::string> styles_;  // the configured styles, the default first
  std::mutex libraryLock_;
  // Under the lock: its image and caches serve view after view.
  MapRenderer renderer_;
  std::string boundHost_;
  int boundPort_ = 0;
  HttpFront server_;
};

}  // namespace QxMap

#endif  // QXMAP_MAP_SERVER_H
