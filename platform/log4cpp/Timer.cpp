// The stopwatch of the logging library.
#include <chrono>

#include "QX_Log4cpp.h"

namespace {

long long NowNanoseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  // 0 marks an unset time stamp; the clock's own zero is never seen in practice.
  return ns != 0 ? ns : 1;
}

constexpr double kNanosecondsPerMillisecond = 1e6;

}  // namespace

Timer::Timer() : m_start(0), m_end(0) {}

Timer::~Timer() = default;

void Timer::StartTime() { m_start = NowNanoseconds(); }

void Timer::EndTime() { m_end = NowNanoseconds(); }

double Timer::GetTime() {
  if (m_start == 0 || m_end == 0) return 0.0;
  return static_cast<double>(m_end - m_start) / kNanosecondsPerMillisecond;
}
