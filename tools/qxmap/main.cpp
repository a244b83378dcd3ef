// qxmap: renders maps and answers queries on a map data set through the QX_MapData
// library and the host engine. One subcommand per job; see `qxmap --help`.
#include <exception>
#include <iostream>
#include <string>

#include "CliError.h"
#include "Commands.h"

namespace QxMap {
namespace {

// Turns the command line into one call of a command's run function and its result into the exit
// status. The first argument is matched against the table from AllCommands, which also supplies
// the help texts. Help and version go to standard output with status 0, while errors go to
// standard error.
constexpr const char* kDataOption =
    "  --data DATA   a data-set folder (map.cfg and *.qxm files) or one map file;\n"
    "                without it, the sample data set\n";
constexpr const char* kJsonOption =
    "  --json        one JSON document instead of tab-separated lines\n";
constexpr const char* kHelpOption = "  --help        this help\n";

void PrintCommonOptions(std::ostream& out, bool json) {
  out << "Common options:\n" << kDataOption << (json ? kJsonOption : "") << kHelpOption;
}

void PrintToolHelp(std::ostream& out) {
  out << "usage: qxmap COMMAND [OPTIONS] [ARGUMENTS]\n\n"
         "Renders maps and answers queries on a map data set.\n\nCommands:\n";
  for (const Command& command : AllCommands()) {
    std::string name = command.name;
    // Pads to ten columns so that the summaries line up; a longer name would be cut.
    name.resize(10, ' ');
    out << "  " << name << command.summary << '\n';
  }
  out << '\n';
  PrintCommonOptions(out, true);
  out << "\nRun `qxmap COMMAND --help` for a command's options, `qxmap --version` for the\n"
         "version.\n";
}

bool IsHelpWord(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace
}  // namespace QxMap

int main(int argc, char** argv) {
  using namespace QxMap;
  if (argc < 2) {
    std::cerr << "qxmap: missing command (see qxmap --help)\n";
    return CliError::kUsage;
  }
  std::string name = argv[1];
  if (name == "--version") {
    std::cout << "qxmap " << QX_VERSION << '\n';
    return 0;
  }
  if (IsHelpWord(name) || name == "help") {
    PrintToolHelp(std::cout);
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& candidate : AllCommands()) {
    // The pointer is used after the loop, so AllCommands must return a reference to a list that
    // outlives it.
    if (name == candidate.name) command = &candidate;
  }
  if (command == nullptr) {
    std::cerr << "qxmap: unknown command '" << name << "' (see qxmap --help)\n";
    return CliError::kUsage;
  }
  Args args(argv + 2, argv + argc);
  for (const std::string& arg : args) {
    // Words after "--" are left to the command, so "-- --help" does not print help.
    if (arg == "--") break;
    // Help wins over the other arguments: it is answered before run sees them, even when they are
    // invalid.
    if (IsHelpWord(arg)) {
      std::cout << "usage: " << command->usage << '\n';
      PrintCommonOptions(std::cout, command->printsLines);
      return 0;
    }
  }
  try {
    return command->run(args);
  } catch (const CliError& error) {
    // Handlers are tried in order, so this one stands before the general one to keep the error's
    // own status; other exceptions end with kFailed.
    std::cerr << "qxmap " << name << ": " << error.what() << '\n';
    return error.Status();
  } catch (const std::exception& error) {
    std::cerr << "qxmap " << name << ": " << error.what() << '\n';
    return CliError::kFailed;
  }
}
