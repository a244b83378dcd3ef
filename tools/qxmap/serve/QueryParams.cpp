// Strict checking of a web request's parameters.
#include "QueryParams.h"

#include <algorithm>

#include "CliError.h"
#include "Numbers.h"

namespace QxMap {
namespace {

constexpr std::size_t kMaxReasonBytes = 200;

bool HasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as below 0x20; as
    // unsigned it is 195 and passes.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

}  // namespace

std::string OneLine(const std::string& text) {
  std::string line = text.substr(0, kMaxReasonBytes);
  for (char& c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return line;
}

QueryParams::QueryParams(const httplib::Request& request, const std::vector<std::string>& known) {
  for (const auto& [name, value] : request.params) {
    // This check comes first, so the messages below can quote the name as it stands: by then it
    // equals an entry of `known`. Only the unknown name comes from the client and needs OneLine.
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      throw UsageError("unknown parameter '" + OneLine(name) + "'");
    }
    // httplib keeps parameters in a multimap, so a repeated name arrives as a second entry;
    // without this check the later value would silently replace the earlier.
    if (values_.count(name) != 0) throw UsageError("parameter '" + name + "' given twice");
    if (value.size() > kMaxValueBytes) {
      throw UsageError("parameter '" + name + "' longer than " +
                       std::to_string(kMaxValueBytes) + " bytes");
    }
    if (HasControl(value)) throw UsageError("parameter '" + name + "' holds a control character");
    values_[name] = value;
  }
}

const std::string* QueryParams::Find(const std::string& name, bool required) const {
  auto found = values_.find(name);
  if (found == values_.end()) {
    if (required) throw UsageError("missing parameter '" + name + "'");
    return nullptr;
  }
  // Points into values_, which nothing changes after the constructor, so it holds as long as this
  // object lives.
  return &found->second;
}

std::string QueryParams::Text(const std::string& name, std::size_t maxBytes, bool required,
                              const std::string& fallback) const {
  const std::string* value = Find(name, required);
  if (value == nullptr) return fallback;
  // Given but empty differs from absent: "other=" is refused even where `other` is optional, while
  // leaving it out yields the fallback.
  if (value->empty()) throw UsageError("empty parameter '" + name + "'");
  if (value->size() > maxBytes) {
    throw UsageError("parameter '" + name + "' longer than " + std::to_string(maxBytes) +
                     " bytes");
  }
  return *value;
}

double QueryParams::Number(const std::string& name, double min, double max, double fallback,
                           bool required) const {
  const std::string* value = Find(name, required);
  // The fallback is returned without a range check, so it may lie outside min to max.
  return value == nullptr ? fallback : ParseDouble(*value, name, min, max);
}

long QueryParams::Integer(const std::string& name, long min, long max, long fallback,
                          bool required) const {
  const std::string* value = Find(name, required);
  return value == nullptr ? fallback : ParseInteger(*value, name, min, max);
}

std::string QueryParams::Choice(const std::string& name,
                                const std::vector<std::string>& choices) const {
  const std::string* value = Find(name, false);
  // `choices` must not be empty, as front() is then undefined.
  if (value == nullptr) return choices.front();
  if (std::find(choices.begin(), choices.end(), *value) != choices.end()) return *value;
  std::string list;
  // For bpp=24 with choices 16 and 32 the reason reads: bad bpp '24' (16, 32).
  for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + choice;
  throw UsageError("bad " + name + " '" + *value + "' (" + list + ")");
}

}  // namespace QxMap
