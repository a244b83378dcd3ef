// The temporary map file and its removal on interruption.
#include "TempFile.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <utility>

namespace QxHost {
namespace {

// The path of the file in the making, read by the signal handler: a lock-free atomic
// pointer, set before the file is created and cleared before it is kept or removed.
std::atomic<const char*> g_inMaking{nullptr};

void OnSignal(int signal) {
  TempFile::RemoveInterrupted();
  // End the process as the signal would have, so that the caller sees it.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

TempFile::TempFile(std::string path) : path_(std::move(path)) {
  g_inMaking.store(path_.c_str());
}

TempFile::~TempFile() {
  Forget();
  if (!kept_) std::remove(path_.c_str());
}

void TempFile::Keep() {
  Forget();
  kept_ = true;
}

void TempFile::Forget() {
  const char* mine = path_.c_str();
  g_inMaking.compare_exchange_strong(mine, nullptr);
}

void TempFile::RemoveInterrupted() {
  const char* path = g_inMaking.exchange(nullptr);
  if (path != nullptr) unlink(path);
}

void TempFile::RemoveOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    // A signal the caller ignores (nohup's SIGHUP, a SIGXFSZ left to fail the write)
    // stays ignored: the compile then fails as any failed write does.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace QxHost
