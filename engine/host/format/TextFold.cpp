// Name folding shared by the compiler, the area object and the geocoder.
#include "TextFold.h"

#include <cctype>

namespace QxHost {

std::string TextFold::Fold(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out.push_back(c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c));
  }
  return out;
}

}  // namespace QxHost
