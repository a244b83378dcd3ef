// Serving the viewer page's files from its own folder.
#include "WebFiles.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "CliError.h"

namespace QxMap {
namespace {

namespace fs = std::filesystem;

struct PageFile {
  const char* urlPath;
  const char* name;
  const char* mediaType;
};

// Every file the page has. A request names one of these URL paths or gets nothing.
constexpr PageFile kPageFiles[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/index.html", "index.html", "text/html; charset=utf-8"},
    {"/viewer.js", "viewer.js", "text/javascript; charset=utf-8"},
    {"/viewer.css", "viewer.css", "text/css; charset=utf-8"},
};

// The page files are small; a larger file is not one of them.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

fs::path ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return fs::path();
  return fs::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
}

bool HoldsPage(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_regular_file(folder / "index.html", ec);
}

}  // namespace

WebFiles::WebFiles() {
  fs::path installed = ProgramFolder();
  if (!installed.empty()) installed /= QXMAP_INSTALL_WWW_DIR;
  for (const fs::path& folder : {installed, fs::path(QXMAP_BUILD_WWW_DIR)}) {
    if (HoldsPage(folder)) {
      std::error_code ec;
      fs::path resolved = fs::canonical(folder, ec);
      folder_ = ec ? folder.string() : resolved.string();
      return;
    }
  }
  throw JobError("the viewer page is missing: looked in " + installed.string() + " and " +
                 QXMAP_BUILD_WWW_DIR);
}

bool WebFiles::Read(const std::string& urlPath, std::string& body,
                    std::string& mediaType) const {
  for (const PageFile& file : kPageFiles) {
    if (urlPath != file.urlPath) continue;
    fs::path path = fs::path(folder_) / file.name;
    std::error_code ec;
    // A page file is a plain file of the folder: a link placed there is not followed.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) ||
        fs::file_size(path, ec) > kMaxFileBytes || ec) {
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    mediaType = file.mediaType;
    return !in.bad();
  }
  return false;
}

}  // namespace QxMap
