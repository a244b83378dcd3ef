// Fuzz target: a field list over arbitrary text (the input up to its first zero byte),
// every field read as text and as a number, checked against the comma structure.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Config/CFieldList.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the list sees a zero-terminated text
  const bool accepted = text.size() <= static_cast<std::size_t>(Velmor::kIniValueMax);
  const int commas = static_cast<int>(std::count(text.begin(), text.end(), ','));

  Velmor::CFieldList list;
  list.SetText(text.c_str());
  for (int index = -2; index <= commas + 1; ++index) {
    char field[Velmor::CFieldList::kFieldRoom];
    int result = list.GetField(index, field);
    Check(result == (accepted && index <= commas ? 1 : 0));
    std::size_t length = std::strlen(field);
    Check(length <= static_cast<std::size_t>(Velmor::kIniValueMax));
    Check(std::strchr(field, ',') == nullptr);
    if (length > 0) Check(!IsBlank(field[0]) && !IsBlank(field[length - 1]));
    if (result == 1) Check(text.find(field) != std::string::npos);

    int number = 12345;
    Check(list.GetField(index, &number) == result);
    if (result == 0) Check(number == 0);
    // A field that does not begin with a sign or a digit gives 0.
    if (field[0] != '-' && field[0] != '+' && (field[0] < '0' || field[0] > '9') && field[0] != '\r' &&
        field[0] != '\n' && field[0] != '\v' && field[0] != '\f') {
      Check(number == 0);
    }
  }
  return 0;
}
