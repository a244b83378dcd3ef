// The logging library as the map library calls it: one log line per call, and a
// stopwatch for timing what is logged.
#ifndef QX_LOG4CPP_QX_LOG4CPP_H
#define QX_LOG4CPP_QX_LOG4CPP_H

#if defined(_WIN32)
#if defined(QX_LOG4CPP_BUILD)
#define QX_LOG4CPP_API __declspec(dllexport)
#else
#define QX_LOG4CPP_API __declspec(dllimport)
#endif
#else
#define QX_LOG4CPP_API __attribute__((visibility("default")))
#endif

#if defined(__GNUC__)
#define QX_LOG4CPP_PRINTF(formatIndex, firstValue) \
  __attribute__((format(printf, formatIndex, firstValue)))
#else
#define QX_LOG4CPP_PRINTF(formatIndex, firstValue)
#endif

// Writes one line with the local time, the category, the source file and line, the
// function and the message that `format` makes of the values after it. Returns nothing;
// a line that cannot be written is dropped, and a message too long for a line is cut.
// The library takes the source file as a writable text and never writes to it; callers
// hand it a character array of their own.
QX_LOG4CPP_API void log4cpp_Info(const char* category, char* file, int line,
                                 const char* function, const char* format, ...)
    QX_LOG4CPP_PRINTF(5, 6);

// Sends the lines that follow to the end of the file at `path`; null or "" sends them
// to standard error. 1 when the file was opened; 0 when it could not be, and the lines
// then go to standard error. Until this is called, lines go to the file named by the
// environment variable QX_LOG4CPP_FILE, or to standard error when it is unset.
QX_LOG4CPP_API int log4cpp_SetFile(const char* path);

// A stopwatch on a monotonic clock.
class QX_LOG4CPP_API Timer {
 public:
  Timer();
  ~Timer();

  // Starts the measurement.
  void StartTime();
  // Ends the measurement.
  void EndTime();
  // The milliseconds from the last StartTime to the last EndTime; 0 until both were
  // called.
  double GetTime();

 private:
  // The map library is C++03, whose standard has no long long: GCC's extension is taken
  // here without its pedantic warning.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wlong-long"
#endif
  long long m_start;  // nanoseconds of the monotonic clock, 0 while not started
  long long m_end;    // likewise, 0 while not ended
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
};

#endif  // QX_LOG4CPP_QX_LOG4CPP_H
