// Names for a synthetic city: streets, districts, places and points of interest, made
// from word lists with a seeded generator, each street name used once.
#ifndef QX_CITYGEN_STREET_NAMES_H
#define QX_CITYGEN_STREET_NAMES_H

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace QxCitygen {

class StreetNames {
 public:
  explicit StreetNames(std::uint64_t seed) : random_(seed) {}

  // A street name not given before; `major` streets are avenues, roads and boulevards.
  std::string Street(bool major);
  // A district name not given before.
  std::string District();
  // The name of a point of interest of the given kind ("Café", "Bakery" ...).
  std::string Place(const std::string& kind);

  // A number in [0, n): the generator's own arithmetic, the same on every platform.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

 private:
  // Numbered names: the number to try next for each base name, so that a city that runs
  // out of word combinations does not count up from 2 again for every street.
  using NextNumbers = std::unordered_map<std::string, int>;
  std::string Unique(std::string name, std::unordered_set<std::string>& used,
                     NextNumbers& next);

  std::mt19937_64 random_;
  std::unordered_set<std::string> streets_;
  std::unordered_set<std::string> districts_;
  NextNumbers nextStreet_;
  NextNumbers nextDistrict_;
};

}  // namespace QxCitygen

#endif  // QX_CITYGEN_STREET_NAMES_H
