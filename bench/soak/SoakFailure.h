// A check of the soak that did not hold: what was wrong, for the run to print with the
// operation number and the seed that repeat it.
#ifndef QX_SOAK_SOAK_FAILURE_H
#define QX_SOAK_SOAK_FAILURE_H

#include <stdexcept>
#include <string>

namespace QxSoak {

class SoakFailure : public std::runtime_error {
 public:
  explicit SoakFailure(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace QxSoak

#endif  // QX_SOAK_SOAK_FAILURE_H
