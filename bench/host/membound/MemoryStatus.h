// The process's resident memory as the kernel counts it (/proc/self/status), sampled by
// the memory-bound program between the steps of its work.
#ifndef QX_MEMBOUND_MEMORY_STATUS_H
#define QX_MEMBOUND_MEMORY_STATUS_H

namespace QxMembound {

class MemoryStatus {
 public:
  // Reads VmRSS and VmHWM now; false when the status file cannot be read (not Linux).
  bool Sample();
  // The figures of the last sample, in KiB.
  long long ResidentKiB() const { return residentKiB_; }
  long long HighWaterKiB() const { return highWaterKiB_; }
  // The largest resident figure seen by any sample, in KiB.
  long long PeakKiB() const { return peakKiB_; }

 private:
  long long residentKiB_ = 0;
  long long highWaterKiB_ = 0;
  long long peakKiB_ = 0;
};

}  // namespace QxMembound

#endif  // QX_MEMBOUND_MEMORY_STATUS_H
