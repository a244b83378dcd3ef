// The front of qxmap serve's HTTP server: one thread waits on every connection until its
// request head is whole, within bounds of size, header lines and time, and only then
// hands the request to a worker, which answers it with cpp-httplib's routing and gives a
// kept-alive connection back to wait for its next request. A slow or endless client so
// holds a socket for a bounded time, never a worker, and however many there are, the
// others are served.
#ifndef QXMAP_HTTP_FRONT_H
#define QXMAP_HTTP_FRONT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace QxMap {

class HttpFront : public httplib::Server {
 public:
  // The bounds of a request head: its size with the request line, its header lines, and
  // the time from the connection's start until the head is whole.
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
  static constexpr std::size_t kMaxHeaderLines = 64;
  static constexpr std::chrono::seconds kHeadTime{10};
  // The time to write one answer, however the client reads it.
  static constexpr std::chrono::seconds kAnswerTime{30};
  // Answers on one kept-alive connection: a viewer keeps its few connections for many
  // views, and a reconnection of many clients at once queues at the listener.
  static constexpr std::size_t kKeepAliveAnswers = 1000;
  // Connections whose head is not yet whole; past this the oldest are let go first.
  static constexpr std::size_t kMaxWaiting = 768;
  // Requests answered at once (the library work is serialised anyway).
  static constexpr int kWorkers = 16;

  HttpFront();
  ~HttpFront() override;
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds `host`:`port` (0: a free port); the port, or -1 when it cannot.
  int Bind(const std::string& host, int port);
  // Serves until Stop; false when it could not.
  bool Run();
  void Stop();

 private:
  struct Waiting {
    int fd;
    std::string head;  // what has come of the next request
    std::chrono::steady_clock::time_point deadline;
    std::size_t answers;  // given on this connection before
  };
  struct Ready {
    int fd;
    std::string head;  // the whole head
    std::string rest;  // bytes that came after it: the start of the next request
    std::size_t answers;
  };

  void Accept();
  // Reads what the connection sent; false when it is done with (handed on or closed).
  bool ReadHead(Waiting& w);
  // Hands on a whole head or refuses a bad one; true while it is not yet whole.
  bool TakeHead(Waiting& w);
  void Work();
  void Answer(const Ready& request);

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::vector<Waiting> waiting_;
  std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<Ready> ready_;
  std::vector<Waiting> returned_;  // kept alive by the workers, for the polling thread
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace QxMap

#endif  // QXMAP_HTTP_FRONT_H
