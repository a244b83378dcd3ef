// SplitMix64: small, fast and the same on every host, unlike the standard distributions,
// whose results the standard leaves to each library.
#include "SoakRandom.h"

#include <cmath>

namespace QxSoak {

SoakRandom::SoakRandom(std::uint64_t seed) : state_(seed) {}

std::uint64_t SoakRandom::Bits() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::size_t SoakRandom::Below(std::size_t n) {
  if (n == 0) return 0;
  return static_cast<std::size_t>(Bits() % n);
}

long SoakRandom::Between(long low, long high) {
  if (high <= low) return low;
  return low + static_cast<long>(Below(static_cast<std::size_t>(high - low) + 1));
}

double SoakRandom::Real(double low, double high) {
  // 53 random bits: every double of [0, 1) that the step 2^-53 reaches.
  const double unit = static_cast<double>(Bits() >> 11) * (1.0 / 9007199254740992.0);
  return low + (high - low) * unit;
}

double SoakRandom::LogReal(double low, double high) {
  return std::exp(Real(std::log(low), std::log(high)));
}

bool SoakRandom::Chance(double p) { return Real(0.0, 1.0) < p; }

}  // namespace QxSoak
