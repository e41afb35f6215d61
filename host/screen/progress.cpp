// Whether progress lines are shown, and the progress line of a scan of the host's tables (see
// progress.h).
#include "host/screen/progress.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "host/platform/host_os.h"

namespace torvel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

struct Progress {
  bool lineOpen = false;
  Clock::time_point lastDrawn{};
} g_progress;

void Draw() {
  char line[64];
  std::snprintf(line, sizeof line, "zolt-host: records fetched: %lld",
                static_cast<long long>(progress_count::fetched));
  // A line longer than the terminal would wrap, and the next one would be drawn below it.
  const int columns = os::TerminalColumns(stderr);
  std::fprintf(stderr, "\r%.*s", columns > 1 ? columns - 1 : int(sizeof line), line);
  std::fflush(stderr);
  g_progress.lineOpen = true;
  g_progress.lastDrawn = Clock::now();
}

}  // namespace

namespace progress_count {
int64_t fetched = 0;
bool shown = false;  // standard error is a terminal and not --quiet

void CountShownRecord() {
  ++fetched;
  if (!g_progress.lineOpen || Clock::now() - g_progress.lastDrawn >= kRedrawEvery) Draw();
}
}  // namespace progress_count

void ConfigureProgress(bool quiet) {
  g_progress = Progress{};
  progress_count::fetched = 0;
  progress_count::shown = !quiet && os::IsTerminal(stderr);
}

bool ProgressShown() { return progress_count::shown; }

void EndProgressLine() {
  if (!g_progress.lineOpen) return;
  Draw();
  std::fputc('\n', stderr);
  std::fflush(stderr);
  g_progress.lineOpen = false;
}

}  // namespace torvel
