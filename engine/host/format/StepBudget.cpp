// Time budget of one statement step, checked by SQLite's progress handler.
#include "StepBudget.h"

#include <sqlite3.h>

#include <atomic>

namespace QxHost {
namespace {

// The progress handler runs every so many virtual machine instructions: often enough to
// stop within milliseconds, rarely enough to cost nothing measurable.
constexpr int kInstructionsPerCheck = 10000;

std::atomic<long long> g_limitMs{StepBudget::kDefault.count()};
// The end of the budget of the step under way on this thread; none outside a step.
thread_local StepBudget::Clock::time_point t_deadline = StepBudget::Clock::time_point::max();

int OverBudget(void*) { return StepBudget::Clock::now() > t_deadline ? 1 : 0; }

}  // namespace

void StepBudget::Install(sqlite3* db) {
  sqlite3_progress_handler(db, kInstructionsPerCheck, OverBudget, nullptr);
}

void StepBudget::SetLimit(std::chrono::milliseconds limit) { g_limitMs.store(limit.count()); }

StepBudget::Scope::Scope() : outer_(t_deadline) {
  Clock::time_point mine = Clock::now() + std::chrono::milliseconds(g_limitMs.load());
  if (mine < t_deadline) t_deadline = mine;
}

StepBudget::Scope::~Scope() { t_deadline = outer_; }

}  // namespace QxHost
