// The subcommands of qxmap: each takes the arguments after its name and returns the exit
// status; errors are thrown as CliError and reported by main.
#ifndef QXMAP_COMMANDS_H
#define QXMAP_COMMANDS_H

#include <string>
#include <vector>

namespace QxMap {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  int (*run)(const Args& args);
  const char* summary;  // one line for the tool's help
  const char* usage;    // the subcommand's help
  bool printsLines = true;  // false for a command that prints no results (no --json)
};

int RunRender(const Args& args);
int RunSearch(const Args& args);
int RunCross(const Args& args);
int RunNumber(const Args& args);
int RunRanges(const Args& args);
int RunAreas(const Args& args);
int RunFeatures(const Args& args);
int RunNearest(const Args& args);
int RunInfo(const Args& args);
int RunExport(const Args& args);
int RunServe(const Args& args);

// The dispatch table, in the order the help lists the subcommands.
const std::vector<Command>& AllCommands();

}  // namespace QxMap

#endif  // QXMAP_COMMANDS_H
