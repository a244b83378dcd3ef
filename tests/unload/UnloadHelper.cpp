// Helper program: loads QX_MapData (through the driver module) with a probe engine that
// records creating and releasing engine objects, opens the process-wide centers of the
// types given in that order, unloads the library and writes what happened to a log.
//   QxUnloadHelper <log file> <driver module> <type>...
#include <cstdio>
#include <cstdlib>
#include <map>

#include "EngineProbe.h"
#include "ModuleLoader.h"

namespace {

// Numbers the engine objects in the order of their creation and logs every creation and
// release with that number.
class RecordingProbe : public EngineProbe {
 public:
  explicit RecordingProbe(std::FILE* log) : m_log(log) {}

  XEL_FILES XelFilesCreate() override { return Created<XEL_FILES>("files"); }
  XEL_READER XelReaderCreate(XEL_FILES) override { return Created<XEL_READER>("reader"); }
  XEL_ROAM XelRoamCreate(XEL_FILES) override { return Created<XEL_ROAM>("roam"); }
  XEL_GEOCODE XelGeoCreate(XEL_READER, XEL_ROAM) override { return Created<XEL_GEOCODE>("geocoder"); }
  void XelFilesDestroy(XEL_FILES files) override { Released("files", files); }
  void XelReaderDestroy(XEL_READER reader) override { Released("reader", reader); }
  void XelRoamDestroy(XEL_ROAM roam) override { Released("roam", roam); }
  void XelGeoDestroy(XEL_GEOCODE geo) override { Released("geocoder", geo); }
  int XelCfgConfigFilesHandle(const char*, XEL_FILES, const char*) override { return 0; }
  int XelCfgConfigRoamHandle(const char*, XEL_ROAM, const char*) override { return 1; }
  int XelCfgConfigGeoHandle(const char*, XEL_GEOCODE) override { return 1; }

  void Note(const char* text) {
    std::fprintf(m_log, "%s\n", text);
    std::fflush(m_log);
  }

 private:
  template <typename H>
  H Created(const char* kind) {
    void* handle = ProbeNewHandle();
    int number = static_cast<int>(m_numbers.size()) + 1;
    m_numbers[handle] = number;
    std::fprintf(m_log, "create %s %d\n", kind, number);
    std::fflush(m_log);
    return static_cast<H>(handle);
  }

  void Released(const char* kind, const void* handle) {
    auto found = m_numbers.find(handle);
    std::fprintf(m_log, "destroy %s %d\n", kind, found != m_numbers.end() ? found->second : 0);
    std::fflush(m_log);
  }

  std::FILE* m_log;
  std::map<const void*, int> m_numbers;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::FILE* log = std::fopen(argv[1], "wb");  // LF line ends on every host
  if (log == nullptr) return 3;
  RecordingProbe probe(log);
  ProbeInstall(&probe);

  int status = 0;
  void* module = LoadModule(argv[2]);
  auto openCenter = module != nullptr ? reinterpret_cast<int (*)(int)>(FindFunction(module, "QxOpenCenter")) : nullptr;
  if (openCenter == nullptr) {
    status = 4;
  } else {
    for (int i = 3; i < argc; ++i) {
      std::fprintf(log, "request %s\n", argv[i]);
      if (openCenter(std::atoi(argv[i])) != 1) status = 5;
    }
    probe.Note("unload");
    if (!UnloadModule(module)) status = 6;
    probe.Note("unloaded");
  }

  ProbeInstall(nullptr);
  std::fclose(log);
  return status;
}
