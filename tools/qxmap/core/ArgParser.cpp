// Long-option parsing for qxmap's subcommands.
#include "ArgParser.h"

#include <utility>

#include "CliError.h"

namespace QxMap {

namespace {

// An option as the user types it: "-o" for a one-letter name, "--name" otherwise.
std::string Shown(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

}  // namespace

// The rules are fixed here, and Find looks names up in them for the parser's whole life.
ArgParser::ArgParser(std::vector<OptionRule> rules) : rules_(std::move(rules)) {}

const OptionRule* ArgParser::Find(const std::string& name) const {
  for (const OptionRule& rule : rules_) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// Walks the arguments once and files each under values_ or positionals_. Neither is cleared first,
// so a parser is meant for one call.
void ArgParser::Parse(const std::vector<std::string>& args) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and negative numbers such as "-122.3,37.8" are positional.
    bool looksLikeOption = arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
    if (optionsEnded || !looksLikeOption) {
      // "--" reaches this branch because an option must be longer than two characters. Only the
      // first one ends the options; a second is kept as a positional.
      if (!optionsEnded && arg == "--") {
        optionsEnded = true;
        continue;
      }
      // Refuses short options such as "-x", but lets "-122.3,37.8" and "-.5" through as numbers.
      if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9') &&
          arg[1] != '.') {
        throw UsageError("unknown option " + arg);
      }
      positionals_.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::string value;
    bool inlineValue = false;
    std::string::size_type eq = name.find('=');
    // Splits at the first '=', so "--name=a=b" gives the value "a=b".
    if (eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const OptionRule* rule = Find(name);
    if (rule == nullptr) throw UsageError("unknown option --" + name);
    if (values_.count(name) != 0) throw UsageError("option " + Shown(name) + " given twice");
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw UsageError("option " + Shown(name) + " needs a value");
      // The next argument is taken as it stands, which is how `--center -122.3,37.8` gets its
      // negative longitude.
      value = args[++i];
    } else if (!rule->takesValue && inlineValue) {
      throw UsageError("option " + Shown(name) + " takes no value");
    }
    if (!rule->group.empty()) {
      for (const auto& given : values_) {
        // Never null here, because a name enters values_ only after Find has found its rule.
        const OptionRule* other = Find(given.first);
        if (other->group == rule->group) {
          throw UsageError("options " + Shown(other->name) + " and " + Shown(name) +
                           " exclude each other");
        }
      }
    }
    // Options without a value are stored with an empty text, so Has works for them too.
    values_[name] = value;
  }
}

void ArgParser::ExpectPositionals(std::size_t min, std::size_t max,
                                  const std::string& what) const {
  if (positionals_.size() < min) throw UsageError("missing " + what);
  if (positionals_.size() > max) {
    // Index max is the first argument beyond the allowed count: with max 1, the second one is
    // named.
    throw UsageError("unexpected argument '" + positionals_[max] + "'");
  }
}

bool ArgParser::Has(const std::string& name) const { return values_.count(name) != 0; }

std::string ArgParser::Value(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

}  // namespace QxMap
