// Fuzz target: the map compiler, in-process, on hostile OpenStreetMap XML. Each input is
// one .osm file, compiled with the default mapping into a scratch folder. A compile
// either fails cleanly (status 1, the failure as one line at the end of the messages,
// nothing left in the folder but the input) or writes a map file that keeps every rule
// of the format and opens with the host engine (tests/tools/mapc/MapFileCheck.h).
//
// Mutation: half of the changes are libFuzzer's own on the bytes; the others know XML
// enough to reach the compiler behind the parser: a number (an id, a reference, a
// coordinate, a level) replaced by an extreme one, or an element copied to another place
// or dropped, so that ways lose nodes, relations gain members and objects repeat.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Compiler.h"
#include "MapFileCheck.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

[[noreturn]] void Fail(int line, const std::string& detail) {
  std::fprintf(stderr, "FuzzMapc: check failed at line %d: %s\n", line, detail.c_str());
  std::abort();
}
#define QX_CHECK(condition, detail) ((condition) ? static_cast<void>(0) : Fail(__LINE__, detail))

// The scratch folder of this process, removed when it ends.
char g_folder[4096];

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

const char* Folder() {
  if (g_folder[0] == '\0') {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-fuzz-mapc-XXXXXX").string();
    if (pattern.size() >= sizeof g_folder) std::abort();
    pattern.copy(g_folder, pattern.size());
    g_folder[pattern.size()] = '\0';
    if (mkdtemp(g_folder) == nullptr) std::abort();
    std::atexit(RemoveFolder);
  }
  return g_folder;
}

std::vector<std::string> FolderNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

using Random = std::minstd_rand;

std::size_t Pick(Random& rng, std::size_t n) {
  return n == 0 ? 0 : static_cast<std::size_t>(rng() % n);
}

// Replaces the run of digits (with its sign and fraction) at a random place by another
// number.
std::size_t MutateNumber(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& rng) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < size; ++i) {
    bool digit = data[i] >= '0' && data[i] <= '9';
    bool before = i > 0 && ((data[i - 1] >= '0' && data[i - 1] <= '9') || data[i - 1] == '-' ||
                            data[i - 1] == '.');
    if (digit && !before) starts.push_back(i);
  }
  if (starts.empty()) return 0;
  std::size_t start = starts[Pick(rng, starts.size())];
  if (start > 0 && data[start - 1] == '-') --start;
  std::size_t end = start + 1;
  while (end < size && ((data[end] >= '0' && data[end] <= '9') || data[end] == '.')) ++end;
  static const char* const kNumbers[] = {
      "0", "1", "-1", "2", "3", "4", "8", "11", "12", "90", "-90", "90.0000001", "180",
      "-180", "180.0000001", "200", "0.0000001", "47.0005", "8.0005", "2147483647",
      "2147483648", "4294967295", "4294967296", "-2147483648", "9223372036854775807",
      "9223372036854775808", "-9223372036854775808", "18446744073709551615", "1e300",
      "00000000000000000000001", "-0", "1.5"};
  std::string number = kNumbers[Pick(rng, sizeof kNumbers / sizeof kNumbers[0])];
  if (Pick(rng, 4) == 0) number = std::to_string(static_cast<long long>(rng() % 40) - 5);
  std::size_t newSize = size - (end - start) + number.size();
  if (newSize > maxSize) return 0;
  std::memmove(data + start + number.size(), data + end, size - end);
  std::memcpy(data + start, number.data(), number.size());
  return newSize;
}

// Copies one element (from a '<' to the next '>') to the place of another one, or
// drops it.
std::size_t MutateElement(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& rng) {
  std::vector<std::size_t> opens;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '<') opens.push_back(i);
  }
  if (opens.empty()) return 0;
  std::size_t start = opens[Pick(rng, opens.size())];
  const void* close = std::memchr(data + start, '>', size - start);
  if (close == nullptr) return 0;
  std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(close) - data) + 1;
  std::string element(reinterpret_cast<const char*>(data + start), end - start);
  if (Pick(rng, 3) == 0) {
    std::memmove(data + start, data + end, size - end);
    return size - element.size();
  }
  std::size_t at = opens[Pick(rng, opens.size())];
  if (size + element.size() > maxSize) return 0;
  std::memmove(data + at + element.size(), data + at, size - at);
  std::memcpy(data + at, element.data(), element.size());
  return size + element.size();
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  Random rng(seed);
  std::size_t n = 0;
  switch (Pick(rng, 4)) {
    case 0: n = MutateNumber(data, size, maxSize, rng); break;
    case 1: n = MutateElement(data, size, maxSize, rng); break;
    default: break;
  }
  return n != 0 ? n : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string folder = Folder();
  std::string input = folder + "/input.osm";
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();

  char* messages = nullptr;
  std::size_t messagesSize = 0;
  std::FILE* log = open_memstream(&messages, &messagesSize);
  if (log == nullptr) std::abort();
  QxHost::Compiler::Options options;
  options.output = folder + "/out.qxm";
  options.inputs.push_back(input);
  options.messages = log;
  int status = 1;
  // As mapc's main: an exception that leaves the compiler is its failure line.
  try {
    status = QxHost::Compiler::Run(options);
  } catch (const std::exception& e) {
    std::fprintf(log, "mapc: %s: %s\n", options.output.c_str(), e.what());
  } catch (...) {
    std::fprintf(log, "mapc: %s: failed\n", options.output.c_str());
  }
  std::fclose(log);
  std::string text(messages, messagesSize);
  std::free(messages);

  // Every message is one line of its own.
  QX_CHECK(!text.empty() && text.back() == '\n', text);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    QX_CHECK(text.compare(at, 6, "mapc: ") == 0, text);
    QX_CHECK(text.find('\r', at) == std::string::npos || text.find('\r', at) > end, text);
    at = end + 1;
  }
  if (status == 0) {
    std::string problem = MapFileCheck::Problem(options.output);
    QX_CHECK(problem.empty(), problem);
    QX_CHECK(std::remove(options.output.c_str()) == 0, "cannot remove the map file");
  } else {
    QX_CHECK(status == 1, text);
    // The failure names its subject: the input or the output.
    std::size_t last = text.rfind('\n', text.size() - 2);
    std::string line = text.substr(last == std::string::npos ? 0 : last + 1);
    QX_CHECK(line.find(input) != std::string::npos || line.find(options.output) != std::string::npos ||
                 line.find("input.osm") != std::string::npos,
             line);
  }
  std::vector<std::string> names = FolderNames();
  QX_CHECK(names.size() == 1 && names[0] == "input.osm", "a file was left behind");
  return 0;
}
