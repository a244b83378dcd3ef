// Log lines of the logging library: formatting one line and writing it whole to the
// destination that the application chose.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "QX_Log4cpp.h"

namespace {

constexpr const char* kFileVariable = "QX_LOG4CPP_FILE";
constexpr std::size_t kLineSize = 1024;    // one log line, cut to fit
constexpr std::size_t kDateSize = 20;      // "YYYY-MM-DD HH:MM:SS"
constexpr std::size_t kStampSize = 24;     // the date and ".mmm"

// The destination: a file of our own, or standard error while `file` is null.
std::mutex g_lock;
std::FILE* g_file = nullptr;
bool g_chosen = false;  // set once the application or the environment chose

// Closes our file, if any, and opens `path` for appending. Called with the lock held.
int OpenDestination(const char* path) {
  if (g_file != nullptr) {
    std::fclose(g_file);
    g_file = nullptr;
  }
  g_chosen = true;
  if (path == nullptr || path[0] == '\0') return 1;
  g_file = std::fopen(path, "a");
  return g_file != nullptr ? 1 : 0;
}

std::FILE* Destination() {
  if (!g_chosen) OpenDestination(std::getenv(kFileVariable));
  return g_file != nullptr ? g_file : stderr;
}

void FormatStamp(char (&stamp)[kStampSize]) {
  using std::chrono::system_clock;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local = {};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char date[kDateSize];
  if (std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local) == 0) date[0] = '\0';
  std::snprintf(stamp, sizeof(stamp), "%s.%03u", date, millis);
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void log4cpp_Info(const char* category, char* file, int line, const char* function,
                  const char* format, ...) {
  char stamp[kStampSize];
  FormatStamp(stamp);
  char text[kLineSize];
  int used = std::snprintf(text, sizeof(text), "%s INFO [%s] %s:%d %s: ", stamp,
                           OrEmpty(category), OrEmpty(file), line, OrEmpty(function));
  if (used < 0) return;
  std::size_t length = static_cast<std::size_t>(used) < sizeof(text) - 1
                           ? static_cast<std::size_t>(used)
                           : sizeof(text) - 1;
  if (format != nullptr && length < sizeof(text) - 1) {
    va_list values;
    va_start(values, format);
    const int message = std::vsnprintf(text + length, sizeof(text) - length, format, values);
    va_end(values);
    if (message > 0) {
      length += static_cast<std::size_t>(message);
      if (length > sizeof(text) - 1) length = sizeof(text) - 1;
    }
  }
  std::lock_guard<std::mutex> hold(g_lock);
  std::FILE* out = Destination();
  // One write per line, so that lines of several threads do not interleave.
  std::fprintf(out, "%.*s\n", static_cast<int>(length), text);
  std::fflush(out);
}

int log4cpp_SetFile(const char* path) {
  std::lock_guard<std::mutex> hold(g_lock);
  return OpenDestination(path);
}
