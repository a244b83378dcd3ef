// The soak's loop: operations by weight, so that views, drawings and searches make most of
// a run and files are opened and closed often enough to meet every other operation.
#include "SoakRun.h"

#include <cstdlib>

namespace QxSoak {

// Runs a weighted random mix of operations from a table whose rows hold a printed name, a family,
// a kind within that family, a weight and a run count. Run draws a row by weight, counts it and
// passes its kind to the view, search, feature or file object; all four work on the one shared
// state_. The draw uses that state's generator, so adding, reordering or reweighting rows changes
// what a given seed replays.
SoakRun::SoakRun(const SoakData& data, std::uint64_t seed)
    : state_(data, seed), view_(state_), search_(state_), feature_(state_), file_(state_) {
  // Weights in tenths: drawings and searches most, file changes a few in a hundred.
  kinds_ = {
      {"view: centre", 0, 0, 60, 0},          {"view: scale", 0, 1, 50, 0},
      {"view: rotation", 0, 2, 30, 0},        {"view: size", 0, 3, 20, 0},
      {"view: 3D camera", 0, 4, 30, 0},       {"draw", 0, 5, 80, 0},
      {"view: layers, labels, overlay", 0, 6, 20, 0},
      {"style switch", 0, 7, 20, 0},          {"view: conversions", 0, 8, 30, 0},
      {"view: picking", 0, 9, 20, 0},         {"view: fitting", 0, 10, 20, 0},
      {"new image", 0, 11, 3, 0},             {"search: exact", 1, 0, 50, 0},
      {"search: fuzzy, prefix, list", 1, 1, 80, 0},
      {"search: fuzzy, prefix, list, stopped", 1, 2, 30, 0},
      {"search: lookups part way", 1, 3, 20, 0},
      {"search: crossings", 1, 4, 30, 0},     {"search: house numbers", 1, 5, 30, 0},
      {"search: type names, type limits", 1, 6, 10, 0},
      {"search: bad arguments, sequences ended", 1, 7, 20, 0},
      {"features: walk", 2, 0, 50, 0},        {"features: walk with calls part way", 2, 1, 15, 0},
      {"features: by identifier", 2, 2, 30, 0},
      {"features: nearest", 2, 3, 30, 0},     {"features: identifier scan", 2, 4, 10, 0},
      {"areas: tree", 2, 5, 20, 0},           {"areas: by name", 2, 6, 20, 0},
      {"areas: regions", 2, 7, 20, 0},        {"areas: colours", 2, 8, 10, 0},
      {"files: close one", 3, 0, 10, 0},      {"files: open one", 3, 1, 15, 0},
      {"files: refused open", 3, 2, 5, 0},    {"files: close all, buffer size", 3, 3, 5, 0},
      {"files: second center, numbers round", 3, 4, 4, 0},   {"files: center opened again", 3, 5, 1, 0},
  };
  for (const Kind& kind : kinds_) totalWeight_ += kind.weight;
  // QX_SOAK_TRACE names each operation on standard error as it starts.
  const char* trace = std::getenv("QX_SOAK_TRACE");
  // Unset, empty or any value beginning with 0 leaves the trace off.
  trace_ = trace != nullptr && *trace != '\0' && *trace != '0';
}

bool SoakRun::Start(std::string& error) { return state_.Start(error); }

// A failure thrown by an operation leaves this loop at once, with state_.operation still holding
// that operation's number.
void SoakRun::Run(std::size_t operations, std::size_t every, RssCurve& curve, std::FILE* progress) {
  curve.Sample(0);
  // Below ten operations each one reports; 25 give a step of 2, so twelve lines.
  const std::size_t tenth = operations >= 10 ? operations / 10 : 1;
  for (std::size_t op = 0; op < operations; ++op) {
    state_.operation = op;
    unsigned pick = static_cast<unsigned>(state_.Random().Below(totalWeight_));
    Kind* chosen = &kinds_.back();
    // Each row owns a stretch of the range as long as its weight. A pick of 115 loses 60, then 50,
    // and the remaining 5 falls within the third row's 30. The pick is below the sum, so some row
    // always matches.
    for (Kind& kind : kinds_) {
      if (pick < kind.weight) {
        chosen = &kind;
        break;
      }
      pick -= kind.weight;
    }
    // Counted before the call, so an operation that throws is included.
    ++chosen->runs;
    if (trace_) std::fprintf(stderr, "qx_soak: operation %zu: %s\n", op, chosen->name);
    switch (chosen->family) {
      case 0: view_.Run(chosen->kind); break;
      case 1: search_.Run(chosen->kind); break;
      case 2: feature_.Run(chosen->kind); break;
      default: file_.Run(chosen->kind); break;
    }
    const std::size_t done = op + 1;
    // The last operation is sampled even off the step, and once if on it; with every at 0 only the
    // starting sample is taken.
    if (every > 0 && (done % every == 0 || done == operations)) curve.Sample(done);
    if (progress != nullptr && done % tenth == 0) {
      std::fprintf(progress, "qx_soak: %zu operations, RSS %ld KiB\n", done, RssCurve::ResidentKiB());
    }
  }
  state_.operation = operations;
}

void SoakRun::PrintCounts(std::FILE* out) const {
  std::fprintf(out, "%-42s %10s\n", "operation", "runs");
  for (const Kind& kind : kinds_) std::fprintf(out, "%-42s %10zu\n", kind.name, kind.runs);
  std::fprintf(out, "drawings: %zu flat, %zu in 3D; map files opened %zu times, closed %zu times\n",
               view_.FlatDraws(), view_.Draws3D(), file_.Opens(), file_.Closes());
}

}  // namespace QxSoak
