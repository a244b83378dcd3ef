// Fault injection for the heap allocations of the map rendering objects: a test makes
// the Nth allocation from now fail and checks that the failure path holds.
#ifndef QX_MAPDATA_MAPSERVICE_CALLOCFAILURE_H
#define QX_MAPDATA_MAPSERVICE_CALLOCFAILURE_H

namespace Velmor {

class CAllocFailure {
 public:
  // Makes the nth allocation from now fail (1: the next one) and restarts the count;
  // 0 or less turns failures off.
  static void FailNth(int n);
  // Counts one allocation; true when it is the one that must fail. Without FailNth it
  // is always false.
  static bool ShouldFail();
  // True once the armed failure has happened.
  static bool Fired();
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CALLOCFAILURE_H
