// Opening and closing map files under a center in use: every wrapper goes on answering,
// and answers only for the files that are open.
#include "FileOps.h"

#include <cmath>
#include <string>

namespace QxSoak {
namespace {

constexpr int kTextRoom = 256;
constexpr int kReadOnly = 1;
// XelFilesOpen's refusals.
constexpr int kErrArgument = -1;
// Nothing exists at the path.
constexpr int kErrMissing = -2;
// The file is there but is no map, as with the configuration file that RefusedOpen offers.
constexpr int kErrNotMap = -3;
// Must not exist in the data directory. It is joined to DataDir() as it stands, with no separator
// put between.
constexpr const char* kMissingName = "no-such-map.qxm";
// In degrees, and tighter than in the feature operations: here bounds are compared with bounds,
// not with points inside them.
constexpr double kSlack = 1e-9;

bool Same(const tagLonLat& a, const tagLonLat& b) {
  return std::fabs(a.lon - b.lon) < kSlack && std::fabs(a.lat - b.lat) < kSlack;
}

}  // namespace

FileOps::FileOps(SoakState& state) : state_(state), random_(state.Random()) {}

// Two of the kinds share their turns between a frequent and a rarer operation: closing every file
// takes 30 in 100 of kind 3, and the long run of numbers 25 in 100 of kind 4.
void FileOps::Run(std::size_t kind) {
  switch (kind) {
    case 0: CloseOne(); break;
    case 1: OpenOne(); break;
    case 2: RefusedOpen(); break;
    case 3:
      if (random_.Chance(0.3)) {
        CloseAll();
      } else {
        BufferSize();
      }
      break;
    case 4:
      if (random_.Chance(0.25)) {
        NumbersRound();
      } else {
        SecondCenter();
      }
      break;
    default: Reopen(); break;
  }
}

// Leaves a walk and a search running so that a change of the open files can cut them short. The
// flags tell which of the two delivered something; one that did not would give 0 afterwards in any
// case and prove nothing.
void FileOps::StartSequences(bool& walking, bool& searching) {
  Velmor::CDORVCenter& center = state_.Center();
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  tagLonLat* points = nullptr;
  center.GetMapReader().Reset();
  walking = center.GetMapReader().NextFeature(name, category, ref, id, points) > 0;
  if (walking) state_.Remember(id);
  const SearchName& search = random_.Pick(state_.Data().Names());
  tagLonLat position{0, 0};
  // The first name is asked for only if the search started, since && stops at the first failure.
  searching = center.GetGeocoder().StartPrefixMatch(search.lead, search.name.c_str(), tagLonLat{-180, -90},
                                                    tagLonLat{180, 90}, "", "") == 1 &&
              center.GetGeocoder().NextPrefixName(name, kTextRoom, position, id) == 1;
}

// Has to run before anything resets the reader or starts another search, because it asks the
// sequences begun by StartSequences for their next result.
void FileOps::CheckSequencesEnded(bool walking, bool searching, const char* what) {
  Velmor::CDORVCenter& center = state_.Center();
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  tagLonLat* points = nullptr;
  tagLonLat position{0, 0};
  if (walking) {
    state_.Check(center.GetMapReader().NextFeature(name, category, ref, id, points) == 0,
                 "a walk went on after %s", what);
  }
  if (searching) {
    state_.Check(center.GetGeocoder().NextPrefixName(name, kTextRoom, position, id) == 0,
                 "a search went on after %s", what);
  }
}

// Compares the center's bounds with those the state works out from its own list of open files. The
// list has to be brought up to date before this is called.
void FileOps::CheckBounds(const char* what) {
  Velmor::CDORVCenter& center = state_.Center();
  tagLonLat min{0, 0}, max{0, 0};
  const bool any = state_.OpenBounds(min, max);
  // Lies outside any longitude or latitude, so a GetBound that wrote something while no file is
  // open would show.
  const tagLonLat untouched{-999, -999};
  tagLonLat first = untouched, second = untouched;
  const int bound = center.GetMapFile().GetBound(first, second);
  if (!any) {
    state_.Check(bound == 0 && Same(first, untouched) && Same(second, untouched),
                 "after %s with no file open GetBound gave %d", what, bound);
    return;
  }
  state_.Check(bound == 1 && Same(first, min) && Same(second, max),
               "after %s the bounds are %.7f,%.7f - %.7f,%.7f, not those of the open files %.7f,%.7f - %.7f,%.7f",
               what, first.lon, first.lat, second.lon, second.lat, min.lon, min.lat, max.lon, max.lat);
  // Without a limit rectangle the reader's rectangle is the open data's bounds.
  const double nan = std::nan("");
  // This also removes a limit rectangle from the reader for good; it is not put back.
  center.GetMapReader().RectLimit(tagLonLat{nan, nan}, tagLonLat{0, 0});
  state_.Check(center.GetMapReader().Rect(first, second) == 1 && Same(first, min) && Same(second, max),
               "after %s the reader's rectangle is not the open data's bounds", what);
}

void FileOps::CloseOne() {
  if (!state_.AnyOpen()) return;
  // With one file left, 7 times in 10 nothing is closed, as most other operations have little to
  // test without an open file.
  if (state_.Open().size() == 1 && random_.Chance(0.7)) return;  // mostly keep a file open
  // A copy, not a reference: Closed changes the list it was drawn from, and the number is still
  // needed after that.
  const OpenFile open = random_.Pick(state_.Open());
  bool walking = false, searching = false;
  StartSequences(walking, searching);
  state_.Center().GetMapFile().CloseFile(open.number);
  state_.Closed(open.number);
  // The service redraws on its own view changes only: a changed file set is the
  // application's to tell it about.
  state_.Service().SetDirty();
  ++closes_;
  CheckSequencesEnded(walking, searching, "a file was closed");
  CheckBounds("closing a file");
  // Its identifiers and area codes name nothing now.
  tagLonLat* points = nullptr;
  // An identifier made up by hand, with the closed file's number in its first word. The number
  // alone has to be enough for the reader to refuse it.
  const _XEL_FEATURE_ID gone{{static_cast<std::uint32_t>(open.number), 1, 0, 0}};
  state_.Check(state_.Center().GetMapReader().FeaturePoints(gone, points) == 0,
               "a feature of the closed file %d still has points", open.number);
  unsigned long level = 0;
  tagLonLat label{0, 0};
  char name[kTextRoom];
  // The code of the file's root area, with the number in the top byte: 0x03000001 for file 3.
  state_.Check(state_.Center().GetRoam().GetAdaAttr((static_cast<unsigned long>(open.number) << 24) | 1ul,
                                                    level, label, name) == 0,
               "the root area of the closed file %d still answers", open.number);
}

void FileOps::OpenOne() {
  std::vector<std::size_t> closed;
  for (std::size_t file = 0; file < state_.Data().Files().size(); ++file) {
    // NumberOf is negative for a file that is not open.
    if (state_.NumberOf(file) < 0) closed.push_back(file);
  }
  if (closed.empty()) return;
  const std::size_t file = random_.Pick(closed);
  bool walking = false, searching = false;
  StartSequences(walking, searching);
  const int number = state_.Center().GetMapFile().OpenFile(state_.Data().Files()[file].path.c_str(), kReadOnly);
  // Checked before the number is recorded, since the state's list and the codes built from it rely
  // on this range.
  state_.Check(number >= 1 && number <= SoakState::kMaxFileNumber, "opening %s gave %d",
               state_.Data().Files()[file].path.c_str(), number);
  state_.Opened(file, number);
  state_.Service().SetDirty();
  ++opens_;
  CheckSequencesEnded(walking, searching, "a file was opened");
  CheckBounds("opening a file");
}

void FileOps::RefusedOpen() {
  Velmor::CMapFiles& files = state_.Center().GetMapFile();
  const std::size_t pick = random_.Below(3);
  // Kept in a variable of its own because `path` points into it until the call and the message are
  // done.
  const std::string missing = state_.Data().DataDir() + kMissingName;
  const char* path = pick == 0 ? "" : pick == 1 ? missing.c_str() : state_.Data().ConfigFile().c_str();
  const int expected = pick == 0 ? kErrArgument : pick == 1 ? kErrMissing : kErrNotMap;
  const int result = files.OpenFile(path, kReadOnly);
  state_.Check(result == expected, "opening '%s' gave %d, not %d", path, result, expected);
  // A refusal must leave the open files as they were, so the bounds still have to match the
  // unchanged list.
  CheckBounds("a refused open");
}

void FileOps::CloseAll() {
  bool walking = false, searching = false;
  StartSequences(walking, searching);
  state_.Center().GetMapFile().CloseAll();
  // Counted before AllClosed empties the list.
  closes_ += state_.Open().size();
  state_.AllClosed();
  state_.Service().SetDirty();
  CheckSequencesEnded(walking, searching, "every file was closed");
  CheckBounds("closing every file");
  Velmor::CDORVCenter& center = state_.Center();
  // With no file open, the area object, the scan and the search by name each have to give their
  // answer for nothing found.
  state_.Check(center.GetRoam().RootAda() == 0xFFFFFFFFul, "RootAda names an area with no file open");
  center.GetMapReader().ScanAllIDs();
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  state_.Check(center.GetMapReader().NextID(id) == 0, "a scan with no file open delivered an identifier");
  const SearchName& search = random_.Pick(state_.Data().Names());
  tagLonLat position{0, 0};
  state_.Check(center.GetGeocoder().ObjectPosition(search.lead, search.name.c_str(), tagLonLat{-180, -90},
                                                   tagLonLat{180, 90}, "", position, id, "") == 0,
               "'%s' was found with no file open", search.name.c_str());
}

void FileOps::BufferSize() {
  // The sizes are changed under files that stay open, and either may be 0. The bounds afterwards
  // show that the files are still there.
  const int cache = random_.Chance(0.2) ? 0 : static_cast<int>(random_.Between(16, 4096));
  const int mapped = random_.Chance(0.3) ? 0 : static_cast<int>(random_.Between(64, 65536));
  XelFilesSetBufferSize(state_.Center().GetMapFile(), cache, mapped);
  CheckBounds("a new buffer size");
}

void FileOps::Reopen() {
  // The center opened anew: the service's image borrowed the old reader and area object,
  // so it is made again at once, before anything draws.
  Velmor::CDORVCenter& center = state_.Center();
  // Closes the center while the service still holds an image made from it, so no drawing may come
  // between here and CreateImage.
  center.Destroy();
  state_.Check(center.Create(state_.Data().ConfigFile().c_str(), state_.StyleName(state_.style),
                             state_.Data().DataDir().c_str(), state_.Data().FileList().c_str()) == 1,
               "the map data center could not be opened again");
  // The state takes up the new set of open files first; both the new image and the check of the
  // bounds come after it.
  state_.Reopened();
  state_.CreateImage(state_.style);
  CheckBounds("opening the center again");
}

void FileOps::NumbersRound() {
  // One file opened and closed again and again: its numbers rise, start at 1 again after
  // 255 and skip the numbers in use, and a closed number names nothing.
  std::vector<std::size_t> closed;
  for (std::size_t file = 0; file < state_.Data().Files().size(); ++file) {
    if (state_.NumberOf(file) < 0) closed.push_back(file);
  }
  if (closed.empty()) return;
  const std::size_t file = random_.Pick(closed);
  Velmor::CMapFiles& files = state_.Center().GetMapFile();
  // From 20 to 300 rounds, so the longer runs pass 255 and meet the return to low numbers.
  const long rounds = random_.Between(20, 300);
  for (long round = 0; round < rounds; ++round) {
    const int number = files.OpenFile(state_.Data().Files()[file].path.c_str(), kReadOnly);
    state_.Opened(file, number);
    ++opens_;
    // The last round leaves the file open: 20 rounds make 20 openings and 19 closings, and the
    // state's list agrees with that.
    if (round + 1 == rounds) break;
    files.CloseFile(number);
    state_.Closed(number);
    ++closes_;
    tagLonLat* points = nullptr;
    const _XEL_FEATURE_ID gone{{static_cast<std::uint32_t>(number), 1, 0, 0}};
    // Asked right after the closing, before the next round can give the number to an open file
    // again.
    state_.Check(state_.Center().GetMapReader().FeaturePoints(gone, points) == 0,
                 "a feature of the closed number %d still has points", number);
  }
  state_.Service().SetDirty();
  CheckBounds("opening and closing a file many times");
}

void FileOps::SecondCenter() {
  // The query center open beside the map service's, on one file, then closed again.
  const SearchName& search = random_.Pick(state_.Data().Names());
  // The file the name comes from, so the query center has to find it even while the map service's
  // center has that file closed.
  const MapFileInfo& file = state_.Data().Files()[search.file];
  Velmor::CDORVCenter& query = Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY);
  state_.Check(query.Create(state_.Data().ConfigFile().c_str(), "", state_.Data().DataDir().c_str(),
                            file.name.c_str()) == 1,
               "the query center could not open %s", file.name.c_str());
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  state_.Check(query.GetGeocoder().ObjectPosition(search.lead, search.name.c_str(), tagLonLat{-180, -90},
                                                  tagLonLat{180, 90}, "", position, id, "") == 1,
               "the query center did not find '%s' in %s", search.name.c_str(), file.name.c_str());
  tagLonLat first{0, 0}, second{0, 0};
  // Only this one file is open in the query center, so its bounds have to be the file's own.
  state_.Check(query.GetMapFile().GetBound(first, second) == 1 && Same(first, file.min) && Same(second, file.max),
               "the query center's bounds are not those of %s", file.name.c_str());
  query.Destroy();
  // Asks the map service's center, not the query center: its files must not have changed through
  // the other one's opening and closing.
  CheckBounds("the query center was used");
}

}  // namespace QxSoak
