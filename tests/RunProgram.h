// Runs another program of the build and waits for it: posix_spawn on POSIX hosts (through
// the build's emulator when it has one), _spawnv on Windows.
#ifndef QX_TESTS_RUN_PROGRAM_H
#define QX_TESTS_RUN_PROGRAM_H

#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

// The program's exit status, or -1 when it cannot be started or did not exit normally.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
#if defined(QX_TEST_EMULATOR)
  // The emulated program cannot start a program of its own architecture directly.
  static const char* const kEmulator[] = {QX_TEST_EMULATOR};
  words.insert(words.begin(), std::begin(kEmulator), std::end(kEmulator));
#endif
#if defined(_WIN32)
  // The runtime joins the arguments into one command line: quote each one.
  for (std::string& word : words) word = "\"" + word + "\"";
#endif
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
#if defined(_WIN32)
  return static_cast<int>(_spawnv(_P_WAIT, program.c_str(), argv.data()));
#else
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

#endif  // QX_TESTS_RUN_PROGRAM_H
