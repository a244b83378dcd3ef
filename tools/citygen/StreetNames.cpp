// Word lists of the synthetic city.
#include "StreetNames.h"

#include <iterator>

namespace QxCitygen {
namespace {

// Draws random names from word lists and keeps street and district names unique. Pick takes a word
// through Below, Join puts words together, and Street and District record results in separate
// sets, so a street and a district may share a name. Unique adds a number when a name is taken.
// Results depend on the order of draws, so changing a list or adding a draw changes the city a
// seed gives.
const char* const kWords[] = {
    "Oak", "Maple", "Linden", "Birch", "Cedar", "Elm", "Ash", "Willow", "Chestnut", "Hazel",
    "Rowan", "Aspen", "Poplar", "Spruce", "Pine", "Alder", "Holly", "Juniper", "Laurel",
    "Magnolia", "Mulberry", "Olive", "Plum", "Quince", "Sycamore", "Walnut", "Yew", "Acacia",
    "Beech", "Cherry", "Mill", "Church", "Market", "School", "Station", "Bridge", "River",
    "Lake", "Hill", "Park", "Garden", "Meadow", "Forest", "Harbour", "Castle", "Abbey",
    "Tower", "Gate", "Bell", "Brook", "Spring", "Well", "Field", "Orchard", "Vine", "Rose",
    "Lily", "Tulip", "Daisy", "Iris", "Violet", "Clover", "Heather", "Fern", "Moss", "Stone",
    "Flint", "Granite", "Marble", "Copper", "Silver", "Golden", "Iron", "Sunny", "Windy",
    "Quiet", "Green", "Blue", "Red", "White", "Falcon", "Heron", "Swan", "Lark", "Robin",
    "Wren", "Otter", "Badger", "Fox", "Deer", "Müller", "König", "Schiller", "Goethe",
    "Église", "Château", "Señor", "Øster", "Ångel", "Łąka",
};
const char* const kSecond[] = {
    "", "", "", "", "", "", "Grove", "Hollow", "Ridge", "Crest", "View", "Dale", "Wood",
    "Cross", "Bank", "Ford", "Green", "Heath", "Moor", "Vale", "Side",
};
const char* const kPrefix[] = {
    "", "", "", "", "Old", "New", "Upper", "Lower", "Little", "Great", "East", "West",
    "North", "South",
};
const char* const kMinorTypes[] = {
    "Street", "Lane", "Way", "Drive", "Court", "Place", "Terrace", "Crescent", "Row",
    "Walk", "Close", "Mews", "Gardens",
};
const char* const kMajorTypes[] = {"Avenue", "Road", "Boulevard", "Parkway", "Highway"};
const char* const kDistrictTails[] = {"ton", "field", "bury", "ham", "wick", "dorf", "heim",
                                      "ville", "stead", "mouth"};

// Takes the array by reference, so std::size sees its real length.
template <typename Array>
const char* Pick(StreetNames& names, const Array& words) {
  return words[names.Below(static_cast<std::uint32_t>(std::size(words)))];
}

// Empty words are skipped, so a missing part leaves no double or leading space.
std::string Join(std::initializer_list<const char*> words) {
  std::string out;
  for (const char* word : words) {
    if (word[0] == '\0') continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace

std::string StreetNames::Unique(std::string name, std::unordered_set<std::string>& used,
                                NextNumbers& next) {
  if (used.insert(name).second) return name;
  // The counter stays in the map between calls: if "Oak Street" is taken, the first repeat becomes
  // "Oak Street 2" and the next search starts at 3. Numbered names already in use are passed over.
  int& n = next.emplace(name, 2).first->second;
  for (;; ++n) {
    std::string numbered = name + " " + std::to_string(n);
    if (used.insert(numbered).second) {
      ++n;
      return numbered;
    }
  }
}

std::string StreetNames::Street(bool major) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A braced list is evaluated left to right, which fixes the order of the draws.
    std::string name = Join({Pick(*this, kPrefix), Pick(*this, kWords), Pick(*this, kSecond),
                             major ? Pick(*this, kMajorTypes) : Pick(*this, kMinorTypes)});
    if (streets_.insert(name).second) return name;
  }
  // After eight taken names, a shorter one is numbered if needed, so the call always ends with an
  // unused name.
  return Unique(Join({Pick(*this, kWords), major ? "Avenue" : "Street"}), streets_,
                nextStreet_);
}

std::string StreetNames::District() {
  // A statement of its own puts this draw before that of the tail.
  std::string word = Pick(*this, kWords);
  return Unique(word + Pick(*this, kDistrictTails), districts_, nextDistrict_);
}

// Not recorded anywhere, so place names may repeat.
std::string StreetNames::Place(const std::string& kind) {
  return Join({Pick(*this, kWords), kind.c_str()});
}

}  // namespace QxCitygen
