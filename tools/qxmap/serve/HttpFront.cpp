// Connections of qxmap serve: heads read by one polling thread, answers by workers.
#include "HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace QxMap {
namespace {

using Clock = std::chrono::steady_clock;

// Requests whose head is whole and that wait for a worker; past this they are told to
// come again.
constexpr std::size_t kMaxReady = 256;
constexpr int kListenBacklog = 128;
constexpr std::size_t kReadChunk = 4096;

int MillisecondsUntil(Clock::time_point at) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()).count();
  return static_cast<int>(std::max<long long>(0, std::min<long long>(left, 60000)));
}

// Sends a short answer of the front's own on a connection that is then closed: only what
// the socket takes at once, as the client may not read at all.
void SendRefusal(int fd, int status, const char* phrase, const std::string& reason) {
  std::string body = reason + "\n";
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + phrase +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                     std::to_string(body.size()) +
                     "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                     "\r\nConnection: close\r\n\r\n" + body;
  ssize_t sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)sent;
}

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
    if (at + i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) {
      return false;
    }
  }
  return true;
}

// The end of the head (just past its empty line), or npos while it is not whole.
std::size_t HeadEnd(const std::string& head) {
  std::size_t crlf = head.find("\r\n\r\n");
  std::size_t lf = head.find("\n\n");
  if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
  return std::min(crlf == std::string::npos ? std::string::npos : crlf + 4,
                  lf == std::string::npos ? std::string::npos : lf + 2);
}

// A request as the workers take it: read from the head alone (requests take no body) and
// written to the socket within the time of one answer.
class HeadStream : public httplib::Stream {
 public:
  HeadStream(int fd, const std::string& head, Clock::time_point deadline)
      : fd_(fd), head_(head), deadline_(deadline) {}

  bool is_readable() const override { return at_ < head_.size(); }
  bool is_writable() const override {
    pollfd p{fd_, POLLOUT, 0};
    return poll(&p, 1, MillisecondsUntil(deadline_)) > 0 && (p.revents & POLLOUT) != 0;
  }
  ssize_t read(char* ptr, size_t size) override {
    std::size_t n = std::min(size, head_.size() - at_);
    std::memcpy(ptr, head_.data() + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (Clock::now() >= deadline_ || !is_writable()) return -1;
      ssize_t n = send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(getsockname, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    char text[INET6_ADDRSTRLEN] = "";
    char service[16] = "";
    port = 0;
    if (get(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
        getnameinfo(reinterpret_cast<sockaddr*>(&address), size, text, sizeof text, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
      port = std::atoi(service);
    }
    ip = text;
  }

  int fd_;
  const std::string& head_;
  std::size_t at_ = 0;
  Clock::time_point deadline_;
};

}  // namespace

HttpFront::HttpFront() {
  set_keep_alive_max_count(kKeepAliveAnswers);
  set_keep_alive_timeout(kHeadTime.count());
  // The wake pipe exists before any thread can call Stop, which writes to it; Run fails
  // when it could not be made.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

HttpFront::~HttpFront() {
  if (listener_ >= 0) close(listener_);
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

int HttpFront::Bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  for (addrinfo* a = found; a != nullptr && listener_ < 0; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0) {
      listener_ = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (listener_ < 0) return -1;
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  return address.ss_family == AF_INET6
             ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
             : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

void HttpFront::Stop() {
  stopping_ = true;
  if (wake_[1] >= 0) {
    char byte = 1;
    ssize_t n = write(wake_[1], &byte, 1);
    (void)n;
  }
}

bool HttpFront::Run() {
  if (listener_ < 0 || wake_[0] < 0) return false;
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
  std::vector<pollfd> polled;
  while (!stopping_) {
    polled.clear();
    polled.push_back({listener_, POLLIN, 0});
    polled.push_back({wake_[0], POLLIN, 0});
    Clock::time_point next = Clock::now() + std::chrono::seconds(1);
    for (const Waiting& w : waiting_) {
      polled.push_back({w.fd, POLLIN, 0});
      next = std::min(next, w.deadline);
    }
    if (poll(polled.data(), polled.size(), MillisecondsUntil(next)) < 0 && errno != EINTR) break;
    if (stopping_) break;
    if (polled[1].revents != 0) {
      char drain[64];
      while (read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    // The waiting connections first (the positions in `polled` are theirs), then new ones.
    std::vector<Waiting> still;
    still.reserve(waiting_.size());
    Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      Waiting& w = waiting_[i];
      short events = polled[i + 2].revents;
      if (events != 0 && !ReadHead(w)) continue;
      // The time is the head's in all, however the bytes trickle in.
      if (now >= w.deadline) {
        // A connection that began no request is let go silently, as HTTP has idle
        // connections closed; a client may be sending its next request just then.
        if (!w.head.empty()) {
          SendRefusal(w.fd, 408, "Request Timeout", "request head not received in time");
        }
        close(w.fd);
        continue;
      }
      still.push_back(std::move(w));
    }
    waiting_.swap(still);
    // Connections given back after an answer; the next head may have come with it.
    std::vector<Waiting> back;
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      back.swap(returned_);
    }
    for (Waiting& w : back) {
      if (w.head.empty() || TakeHead(w)) waiting_.push_back(std::move(w));
    }
    if (polled[0].revents != 0) Accept();
  }
  for (Waiting& w : waiting_) close(w.fd);
  waiting_.clear();
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  for (Waiting& w : returned_) close(w.fd);
  returned_.clear();
  return true;
}

void HttpFront::Accept() {
  for (;;) {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the oldest unfinished head makes room.
      if ((errno == EMFILE || errno == ENFILE) && !waiting_.empty()) {
        close(waiting_.front().fd);
        waiting_.erase(waiting_.begin());
        continue;
      }
      return;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (waiting_.size() >= kMaxWaiting) {
      close(waiting_.front().fd);
      waiting_.erase(waiting_.begin());
    }
    waiting_.push_back({fd, std::string(), Clock::now() + kHeadTime, 0});
  }
}

bool HttpFront::ReadHead(Waiting& w) {
  char chunk[kReadChunk];
  ssize_t n = recv(w.fd, chunk, sizeof chunk, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
  if (n <= 0) {
    close(w.fd);
    return false;
  }
  w.head.append(chunk, static_cast<std::size_t>(n));
  return TakeHead(w);
}

bool HttpFront::TakeHead(Waiting& w) {
  std::size_t end = HeadEnd(w.head);
  if ((end == std::string::npos && w.head.size() > kMaxHeadBytes) ||
      (end != std::string::npos && end > kMaxHeadBytes)) {
    SendRefusal(w.fd, 431, "Request Header Fields Too Large", "request head too large");
    close(w.fd);
    return false;
  }
  // Lines so far, the request line and the empty last line left out.
  std::size_t lines = static_cast<std::size_t>(
      std::count(w.head.begin(), w.head.begin() + static_cast<long>(std::min(end, w.head.size())), '\n'));
  if (lines > kMaxHeaderLines + 2) {
    SendRefusal(w.fd, 431, "Request Header Fields Too Large", "too many header lines");
    close(w.fd);
    return false;
  }
  if (end == std::string::npos) return true;
  std::string rest = w.head.substr(end);
  w.head.resize(end);
  // Every answer here is made for its request, so a client has no use for a part of
  // one: several ranges (which would multiply the body) are refused, and one range is
  // left out, so that the whole answer goes (as HTTP lets a server do).
  for (std::size_t at = w.head.find('\n'); at != std::string::npos;) {
    if (!StartsWithNoCase(w.head, at + 1, "range:")) {
      at = w.head.find('\n', at + 1);
      continue;
    }
    std::size_t lineEnd = w.head.find('\n', at + 1);
    if (w.head.find(',', at + 1) < lineEnd) {
      SendRefusal(w.fd, 416, "Range Not Satisfiable", "multiple ranges are not served");
      close(w.fd);
      return false;
    }
    w.head.erase(at + 1, lineEnd - at);
  }
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    if (ready_.size() < kMaxReady) {
      ready_.push_back({w.fd, std::move(w.head), std::move(rest), w.answers});
      queued_.notify_one();
      return false;
    }
  }
  SendRefusal(w.fd, 503, "Service Unavailable", "too many requests at once");
  close(w.fd);
  return false;
}

void HttpFront::Work() {
  for (;;) {
    Ready request;
    {
      std::unique_lock<std::mutex> hold(queueLock_);
      queued_.wait(hold, [this] { return closing_ || !ready_.empty(); });
      if (ready_.empty()) return;
      request = std::move(ready_.front());
      ready_.pop_front();
    }
    Answer(request);
  }
}

void HttpFront::Answer(const Ready& request) {
  HeadStream stream(request.fd, request.head, Clock::now() + kAnswerTime);
  bool closed = false;
  const bool last = request.answers + 1 >= kKeepAliveAnswers;
  bool answered = process_request(stream, last, closed, [](httplib::Request&) {});
  if (answered && !closed && !last && !stopping_) {
    {
      std::lock_guard<std::mutex> hold(queueLock_);
      returned_.push_back({request.fd, request.rest, Clock::now() + kHeadTime, request.answers + 1});
    }
    char byte = 1;
    ssize_t n = write(wake_[1], &byte, 1);
    (void)n;
    return;
  }
  shutdown(request.fd, SHUT_WR);
  close(request.fd);
}

}  // namespace QxMap
