// Fault injection by counting: a scenario runs once with its 1st allocation failing, once
// with its 2nd failing, and so on until a run makes no allocation fail.
#ifndef QX_TESTS_ALLOCATION_FAULTS_H
#define QX_TESTS_ALLOCATION_FAULTS_H

#include <gtest/gtest.h>

#include "Allocation.h"

// Runs scenario() for N = 1, 2, ... with the Nth allocation failing; Velmor::
// AllocationFailed() tells the scenario whether its failure has happened. Returns the
// number of runs in which an allocation failed. A scenario checks that the failure was
// reported and left the object usable; the sanitizer build checks that nothing leaked.
template <typename Scenario>
int RunWithEachAllocationFailing(Scenario scenario) {
  const int kGiveUp = 10000;  // a scenario that never stops allocating is a test fault
  for (int nth = 1; nth < kGiveUp; ++nth) {
    Velmor::FailAllocation(nth);
    scenario();
    bool hit = Velmor::AllocationFailed();
    Velmor::FailAllocation(0);
    if (!hit) return nth - 1;
  }
  ADD_FAILURE() << "scenario still allocating after " << kGiveUp << " runs";
  return kGiveUp;
}

#endif  // QX_TESTS_ALLOCATION_FAULTS_H
