// The soak's seeded generator: every choice of a run comes from it, so that a seed and an
// operation count repeat a run exactly, on any host.
#ifndef QX_SOAK_SOAK_RANDOM_H
#define QX_SOAK_SOAK_RANDOM_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QxSoak {

class SoakRandom {
 public:
  explicit SoakRandom(std::uint64_t seed);

  // The next 64 raw bits.
  std::uint64_t Bits();
  // A whole number in [0, n); 0 for n 0.
  std::size_t Below(std::size_t n);
  // A whole number in [low, high].
  long Between(long low, long high);
  // A real number in [low, high).
  double Real(double low, double high);
  // A real number between low and high (both above 0), evenly spread over their logarithms.
  double LogReal(double low, double high);
  // True with the probability p.
  bool Chance(double p);

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::uint64_t state_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_SOAK_RANDOM_H
