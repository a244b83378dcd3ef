// What the soak's operations share: the map data center and the map service in use, the
// device context drawn into, the generator, and the model of the open map files that the
// checks compare the engine's answers with.
#ifndef QX_SOAK_SOAK_STATE_H
#define QX_SOAK_SOAK_STATE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QX_MapData.h>

#include "SoakData.h"
#include "SoakRandom.h"

namespace QxSoak {

// One open map file: the number the file set gave it and which file of the data set it is.
struct OpenFile {
  int number;
  std::size_t file;
};

// Whether an identifier or area code seen earlier still names what it named.
enum class Liveness { kLive, kDead, kUnknown };

class SoakState {
 public:
  // The largest map file number, after which numbers start again at 1.
  static constexpr int kMaxFileNumber = 255;
  static constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);

  SoakState(const SoakData& data, std::uint64_t seed);
  ~SoakState();
  SoakState(const SoakState&) = delete;
  SoakState& operator=(const SoakState&) = delete;

  // Opens every map file of the data set in the map service's center and creates the
  // service's image on a device context; false, with the reason, when either fails.
  bool Start(std::string& error);
  // Creates the service's image anew on the device context in style 0 (day) or 1
  // (night) and sets it up as a new image is: flat, of the context's size, no overlay;
  // a failed check when the service refuses.
  void CreateImage(int style);
  // The styles of the sample configuration, by number.
  static const char* StyleName(int style);
  // Throws SoakFailure with the formatted message when `ok` is false.
  void Check(bool ok, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  Velmor::CDORVCenter& Center() const;
  Velmor::CMapService& Service() const;
  const SoakData& Data() const { return data_; }
  SoakRandom& Random() { return random_; }

  // The device context drawn into, its size and depth.
  HDC Dc() const { return dc_; }
  int DcWidth() const { return dcWidth_; }
  int DcHeight() const { return dcHeight_; }
  int DcBits() const { return dcBits_; }
  // A new device context of the given size and depth, the old one freed; false when
  // none can be made (the old one is then kept).
  bool ReplaceDc(int width, int height, int bits);

  // The model of the open files.
  const std::vector<OpenFile>& Open() const { return open_; }
  int NumberOf(std::size_t file) const;
  std::size_t FileOfNumber(int number) const;
  bool AnyOpen() const { return !open_.empty(); }
  // The union of the open files' bounds; false when none is open.
  bool OpenBounds(tagLonLat& min, tagLonLat& max) const;
  // True when the position lies within the bounds of an open file (a little slack).
  bool InOpenFile(const tagLonLat& position) const;
  // Records a file the file set opened and checks the number it gave: the first number
  // not in use from the one after the last given, 1 again after 255.
  void Opened(std::size_t file, int number);
  void Closed(int number);
  void AllClosed();
  // After the center was opened anew with every file in list order.
  void Reopened();

  // Identifiers and area codes seen, and whether they still name what they named.
  void Remember(const _XEL_FEATURE_ID& id);
  void RememberArea(unsigned long code);
  bool RecentId(_XEL_FEATURE_ID& id, Liveness& liveness);
  bool RecentArea(unsigned long& code, Liveness& liveness);
  // Checks that an identifier handed out now names a feature of an open file.
  void CheckLiveId(const _XEL_FEATURE_ID& id, const char* what) const;

  // The view as the operations last set it.
  int style = 0;  // 0 day, 1 night
  bool threeD = false;
  bool overlay = false;
  int viewWidth = 0;
  int viewHeight = 0;
  // The most labels per drawing, as last set (a new image takes 256).
  unsigned short maxLabels = 256;
  // The number of the operation under way, for the failure message.
  std::size_t operation = 0;

 private:
  struct Seen {
    std::uint32_t value[4];
    int number;
    std::uint64_t issue;
  };
  Liveness LivenessOf(int number, std::uint64_t issue) const;
  bool Recent(const std::vector<Seen>& seen, Seen& out, Liveness& liveness);
  void Keep(std::vector<Seen>& seen, const Seen& item);

  const SoakData& data_;
  SoakRandom random_;
  HDC dc_ = nullptr;
  int dcWidth_ = 0;
  int dcHeight_ = 0;
  int dcBits_ = 0;
  std::vector<OpenFile> open_;
  int nextNumber_ = 1;
  // How often each number was given: an identifier of an earlier issue names nothing.
  std::vector<std::uint64_t> issues_;
  std::vector<Seen> ids_;
  std::vector<Seen> areas_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_SOAK_STATE_H
