// The soak's shared state and the model of the open map files.
#include "SoakState.h"

#include <QxMemoryDC.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "SoakFailure.h"

namespace QxSoak {
namespace {

// Keeps a model of which map file holds which number beside the engine's own file set, so that the
// engine's answers can be compared with a prediction. Start opens the data set, makes the device
// context and then the service's image, in that order. Opened, Closed, AllClosed and Reopened move
// the model on and must be called in step with the engine's own opening and closing. A counter per
// file number lets an identifier kept earlier be judged live, dead or unknown when it is drawn
// again, and Check turns a mismatch into a SoakFailure.
constexpr int kDcWidth = 640;
constexpr int kDcHeight = 480;
constexpr int kDcBits = 16;
constexpr unsigned short kDefaultMaxLabels = 256;
// Identifiers and area codes kept for later use, the oldest dropped first.
constexpr std::size_t kSeenRoom = 64;
// Positions the engine gives lie within a file's bounds, which are rounded to 1e-7 degrees.
constexpr double kBoundsSlack = 1e-6;
constexpr int kMessageRoom = 1024;
constexpr int kFileNumberBits = 0xFF;

// The file number is the low byte of the first word: 0x00012A03 belongs to file 3.
int FileNumberOf(const _XEL_FEATURE_ID& id) { return static_cast<int>(id.words[0] & kFileNumberBits); }

}  // namespace

// The counters have 256 entries so that the numbers 1 to 255 index them directly. The data set is
// held by reference and must outlive this object.
SoakState::SoakState(const SoakData& data, std::uint64_t seed)
    : data_(data), random_(seed), issues_(kMaxFileNumber + 1, 0) {}

SoakState::~SoakState() { QxDeleteMemoryDC(dc_); }

Velmor::CDORVCenter& SoakState::Center() const {
  return Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
}

Velmor::CMapService& SoakState::Service() const { return Velmor::CMapCreate::GetMapService(nullptr); }

void SoakState::Check(bool ok, const char* format, ...) const {
  if (ok) return;
  // vsnprintf cuts a longer message to 1023 characters and still terminates it.
  char message[kMessageRoom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  throw SoakFailure(message);
}

bool SoakState::Start(std::string& error) {
  Velmor::CDORVCenter& center = Center();
  center.Destroy();
  if (center.Create(data_.ConfigFile().c_str(), "day", data_.DataDir().c_str(),
                    data_.FileList().c_str()) != 1) {
    error = "the map data center cannot open " + data_.FileList();
    return false;
  }
  // The model is filled only once the center has opened the files, so a failed Create leaves it as
  // it was.
  Reopened();
  if (!ReplaceDc(kDcWidth, kDcHeight, kDcBits)) {
    error = "no device context";
    return false;
  }
  if (Service().Create(data_.ConfigFile().c_str(), StyleName(0), dc_) != 1) {
    error = "the map service cannot create its image from " + data_.ConfigFile();
    return false;
  }
  // The service's view size is the one last set: a new image takes it from the context.
  if (Service().SetSize(static_cast<unsigned short>(dcWidth_), static_cast<unsigned short>(dcHeight_), 0, 0) != 1) {
    error = "the map service's image refused the context's size";
    return false;
  }
  viewWidth = kDcWidth;
  viewHeight = kDcHeight;
  return true;
}

const char* SoakState::StyleName(int style) { return style == 1 ? "night" : "day"; }

void SoakState::CreateImage(int newStyle) {
  Velmor::CMapService& service = Service();
  Check(service.Create(data_.ConfigFile().c_str(), StyleName(newStyle), dc_) == 1,
        "Create with style %s failed", StyleName(newStyle));
  // The service keeps its own 3D flag and overlay across images: the application sets
  // them again, and the size, which the new image took from the context.
  style = newStyle;
  // These fields change together with the service below: ViewOps reads them to decide which checks
  // apply, and a stale flag would make it test for the wrong view.
  threeD = false;
  overlay = false;
  maxLabels = kDefaultMaxLabels;
  service.Set3DMode(0);
  service.SetOverlay(nullptr);
  Check(service.SetSize(static_cast<unsigned short>(dcWidth_), static_cast<unsigned short>(dcHeight_), 0, 0) == 1,
        "the new image refused the context's size");
  viewWidth = dcWidth_;
  viewHeight = dcHeight_;
}

bool SoakState::ReplaceDc(int width, int height, int bits) {
  HDC dc = QxCreateMemoryDC(width, height, bits);
  if (dc == nullptr) return false;
  // The old context is freed only after the new one exists, which is what keeps it usable when
  // creation fails.
  QxDeleteMemoryDC(dc_);
  dc_ = dc;
  dcWidth_ = width;
  dcHeight_ = height;
  dcBits_ = bits;
  return true;
}

// Gives the first match when a file is open under several numbers, and -1 when it is not open.
int SoakState::NumberOf(std::size_t file) const {
  for (const OpenFile& open : open_) {
    if (open.file == file) return open.number;
  }
  return -1;
}

std::size_t SoakState::FileOfNumber(int number) const {
  for (const OpenFile& open : open_) {
    if (open.number == number) return open.file;
  }
  return kNoFile;
}

bool SoakState::OpenBounds(tagLonLat& min, tagLonLat& max) const {
  if (open_.empty()) return false;
  // Starts from a real box; starting from zeros would stretch the union to 0,0.
  min = data_.Files()[open_.front().file].min;
  max = data_.Files()[open_.front().file].max;
  for (const OpenFile& open : open_) {
    const MapFileInfo& info = data_.Files()[open.file];
    min.lon = std::min(min.lon, info.min.lon);
    min.lat = std::min(min.lat, info.min.lat);
    max.lon = std::max(max.lon, info.max.lon);
    max.lat = std::max(max.lat, info.max.lat);
  }
  return true;
}

bool SoakState::InOpenFile(const tagLonLat& p) const {
  for (const OpenFile& open : open_) {
    const MapFileInfo& info = data_.Files()[open.file];
    if (p.lon >= info.min.lon - kBoundsSlack && p.lon <= info.max.lon + kBoundsSlack &&
        p.lat >= info.min.lat - kBoundsSlack && p.lat <= info.max.lat + kBoundsSlack) {
      return true;
    }
  }
  return false;
}

void SoakState::Opened(std::size_t file, int number) {
  int expected = -1;
  for (int step = 0; step < kMaxFileNumber; ++step) {
    // Counts on from nextNumber_ and wraps past 255: from 254 the candidates are 254, 255, 1, 2
    // and so on. If all 255 are in use, expected stays -1.
    const int candidate = (nextNumber_ - 1 + step) % kMaxFileNumber + 1;
    if (FileOfNumber(candidate) == kNoFile) {
      expected = candidate;
      break;
    }
  }
  Check(number == expected, "opening %s gave the number %d, expected %d",
        data_.Files()[file].name.c_str(), number, expected);
  open_.push_back({number, file});
  // Raising the counter makes identifiers remembered from the number's earlier holder stop
  // matching.
  ++issues_[static_cast<std::size_t>(number)];
  // After 7 the search starts at 8; after 255 it starts at 1, since 255 % 255 + 1 is 1.
  nextNumber_ = number % kMaxFileNumber + 1;
}

// Leaves the counter and nextNumber_ alone: the number reads as dead because it is no longer open,
// and numbering goes on from the last one given.
void SoakState::Closed(int number) {
  open_.erase(std::remove_if(open_.begin(), open_.end(),
                             [number](const OpenFile& open) { return open.number == number; }),
              open_.end());
}

void SoakState::AllClosed() { open_.clear(); }

void SoakState::Reopened() {
  // A new file set numbers its files from 1 in list order; what the old set numbered is
  // gone with it.
  open_.clear();
  nextNumber_ = 1;
  // Every counter goes up, also for numbers the new list does not reach, so nothing remembered
  // from the old set can match again.
  for (std::uint64_t& issue : issues_) ++issue;
  // The data set may hold at most 255 files, as the counters end at that number.
  for (std::size_t file = 0; file < data_.Files().size(); ++file) {
    open_.push_back({static_cast<int>(file) + 1, file});
    ++issues_[file + 1];
  }
  nextNumber_ = static_cast<int>(data_.Files().size()) % kMaxFileNumber + 1;
}

// Example: an identifier kept under number 3 at count 5 is live while 3 stays open and dead once
// it is closed. When 3 is given again the count is 6, and the identifier is unknown until that
// file closes too.
Liveness SoakState::LivenessOf(int number, std::uint64_t issue) const {
  if (number < 1 || number > kMaxFileNumber) return Liveness::kDead;
  const bool open = FileOfNumber(number) != kNoFile;
  if (issues_[static_cast<std::size_t>(number)] == issue) return open ? Liveness::kLive : Liveness::kDead;
  // The number was given again: open it names a feature of another file, closed none.
  return open ? Liveness::kUnknown : Liveness::kDead;
}

void SoakState::Keep(std::vector<Seen>& seen, const Seen& item) {
  // At 64 entries a randomly drawn one makes room, so identifiers of files closed long ago can
  // stay and be tried again. The draw also moves the generator on.
  if (seen.size() >= kSeenRoom) seen.erase(seen.begin() + static_cast<long>(random_.Below(seen.size())));
  seen.push_back(item);
}

void SoakState::Remember(const _XEL_FEATURE_ID& id) {
  const int number = FileNumberOf(id);
  if (number < 1 || number > kMaxFileNumber) return;
  // The count is stored as it stands now, so an identifier must be remembered while its file is
  // still open.
  Keep(ids_, {{id.words[0], id.words[1], id.words[2], id.words[3]}, number,
              issues_[static_cast<std::size_t>(number)]});
}

void SoakState::RememberArea(unsigned long code) {
  // An area code carries its file number in bits 24 to 31: 0x05000012 belongs to file 5.
  const int number = static_cast<int>((code >> 24) & kFileNumberBits);
  if (number < 1) return;
  Keep(areas_, {{static_cast<std::uint32_t>(code & 0xFFFFFFFFul), 0, 0, 0}, number,
                issues_[static_cast<std::size_t>(number)]});
}

bool SoakState::Recent(const std::vector<Seen>& seen, Seen& out, Liveness& liveness) {
  if (seen.empty()) return false;
  out = random_.Pick(seen);
  // Liveness is worked out at the moment of the draw, against the files open now. With an empty
  // list neither output is written.
  liveness = LivenessOf(out.number, out.issue);
  return true;
}

bool SoakState::RecentId(_XEL_FEATURE_ID& id, Liveness& liveness) {
  Seen seen{};
  if (!Recent(ids_, seen, liveness)) return false;
  for (int i = 0; i < 4; ++i) id.words[i] = seen.value[i];
  return true;
}

bool SoakState::RecentArea(unsigned long& code, Liveness& liveness) {
  Seen seen{};
  if (!Recent(areas_, seen, liveness)) return false;
  code = seen.value[0];
  return true;
}

void SoakState::CheckLiveId(const _XEL_FEATURE_ID& id, const char* what) const {
  const int number = FileNumberOf(id);
  // The model is asked before the engine, so the message tells a wrong file number from a feature
  // that is missing in an open file.
  Check(FileOfNumber(number) != kNoFile && id.words[2] == 0 && id.words[3] == 0,
        "%s: identifier %08x:%08x:%08x:%08x names no open file", what, id.words[0], id.words[1],
        id.words[2], id.words[3]);
  tagLonLat* points = nullptr;
  Check(Center().GetMapReader().FeaturePoints(id, points) > 0 && points != nullptr,
        "%s: identifier %08x:%08x names no feature", what, id.words[0], id.words[1]);
}

}  // namespace QxSoak
