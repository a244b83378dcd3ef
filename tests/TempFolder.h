// A fresh folder in the system's temporary folder for one test, removed with everything
// in it when the test ends; helpers to write and read whole files as bytes.
#ifndef QX_TESTS_TEMP_FOLDER_H
#define QX_TESTS_TEMP_FOLDER_H

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>

class TempFolder {
 public:
  TempFolder() {
    namespace fs = std::filesystem;
    static unsigned serial = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
      std::ostringstream name;
      name << "qx-test-" << stamp << "-" << ++serial;
      root_ = fs::temp_directory_path() / name.str();
      if (fs::create_directory(root_)) break;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path of name inside the folder.
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // Writes bytes to the file name in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The whole content of the file at path, byte for byte.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
};

#endif  // QX_TESTS_TEMP_FOLDER_H
