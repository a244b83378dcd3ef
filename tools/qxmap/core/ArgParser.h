// The command-line parser of qxmap's subcommands: long options with or without a value
// ("--name VALUE" or "--name=VALUE"), groups of options that exclude each other, and the
// positional arguments. Every mistake is a usage error that names the argument.
#ifndef QXMAP_ARG_PARSER_H
#define QXMAP_ARG_PARSER_H

#include <map>
#include <string>
#include <vector>

namespace QxMap {

struct OptionRule {
  std::string name;   // without the leading "--"
  bool takesValue;
  std::string group;  // options of one non-empty group exclude each other
};

class ArgParser {
 public:
  explicit ArgParser(std::vector<OptionRule> rules);

  // Parses the arguments after the subcommand's name; "--" ends the options. Throws a
  // usage error for an unknown or repeated option, a missing value, a value given to an
  // option without one, or two options of one group.
  void Parse(const std::vector<std::string>& args);
  // Throws a usage error unless there are between min and max positional arguments.
  void ExpectPositionals(std::size_t min, std::size_t max, const std::string& what) const;

  bool Has(const std::string& name) const;
  // The value given to the option, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& Positionals() const { return positionals_; }

 private:
  const OptionRule* Find(const std::string& name) const;

  std::vector<OptionRule> rules_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> positionals_;
};

}  // namespace QxMap

#endif  // QXMAP_ARG_PARSER_H
