// The parameters of one web request, checked strictly: only the names a request knows,
// each at most once, texts of bounded length without control characters, numbers parsed
// whole and finite within their range. Every fault is a usage error whose message is the
// one-line reason sent back with status 400.
#ifndef QXMAP_QUERY_PARAMS_H
#define QXMAP_QUERY_PARAMS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <httplib.h>

namespace QxMap {

class QueryParams {
 public:
  // Throws for a parameter not in `known` or given twice, or a value longer than
  // kMaxValueBytes or holding a control character.
  QueryParams(const httplib::Request& request, const std::vector<std::string>& known);

  static constexpr std::size_t kMaxValueBytes = 256;

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // The text of `name`: 1 to maxBytes bytes when given; `fallback` when absent and not
  // required.
  std::string Text(const std::string& name, std::size_t maxBytes, bool required,
                   const std::string& fallback = "") const;
  double Number(const std::string& name, double min, double max, double fallback,
                bool required = false) const;
  long Integer(const std::string& name, long min, long max, long fallback,
               bool required = false) const;
  // One of `choices`; `choices[0]` when absent.
  std::string Choice(const std::string& name, const std::vector<std::string>& choices) const;

 private:
  const std::string* Find(const std::string& name, bool required) const;

  std::map<std::string, std::string> values_;
};

// A reason fit for one line of a response: control characters replaced, at most 200 bytes.
std::string OneLine(const std::string& text);

}  // namespace QxMap

#endif  // QXMAP_QUERY_PARAMS_H
