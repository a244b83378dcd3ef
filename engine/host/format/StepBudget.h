// The time that one step of an SQLite statement on a map file may take: a step over its
// budget is interrupted and fails as a step on a damaged file does, so that no file can
// hold a call for longer than that per step.
#ifndef QX_HOST_STEP_BUDGET_H
#define QX_HOST_STEP_BUDGET_H

#include <chrono>

struct sqlite3;

namespace QxHost {

class StepBudget {
 public:
  using Clock = std::chrono::steady_clock;
  // A step of the engine's own queries takes milliseconds even on the largest files; one
  // that takes this long is a file built to hold the engine.
  static constexpr std::chrono::milliseconds kDefault{5000};

  // Makes the connection check the budget of the step under way.
  static void Install(sqlite3* db);
  // The budget of later steps (kDefault until set); for tests.
  static void SetLimit(std::chrono::milliseconds limit);

  // The budget of the steps run while it lives, on this thread (an engine object is used
  // by one thread at a time, and SQLite runs a step on the caller's thread).
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Clock::time_point outer_;
  };
};

}  // namespace QxHost

#endif  // QX_HOST_STEP_BUDGET_H
