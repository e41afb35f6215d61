// The progress line of a data set load (see load_progress.h).
#include "host/screen/load_progress.h"

#include <cstdio>

#include "host/platform/host_os.h"
#include "host/screen/progress.h"

namespace torvel {
namespace {

// A redraw at most this often: enough to see it move, cheap on a fast load.
constexpr std::chrono::milliseconds kRedrawEvery{100};

// Amounts in the unit that suits the whole: kB below 10 MB, else MB.
struct Unit {
  const char* name;
  double bytes;
};
Unit UnitFor(uint64_t whole) { return whole < 10000000 ? Unit{"kB", 1e3} : Unit{"MB", 1e6}; }

}  // namespace

LoadProgress::LoadProgress(const std::string& name, uint64_t size)
    : shown_(ProgressShown()), name_(name), size_(size) {
  if (shown_) Draw(0);
}

LoadProgress::~LoadProgress() {
  if (!shown_ || drawnLength_ == 0) return;
  std::fprintf(stderr, "\r%*s\r", int(drawnLength_), "");
  std::fflush(stderr);
}

void LoadProgress::Update(uint64_t bytesRead) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawEvery) return;
  Draw(bytesRead);
}

void LoadProgress::Draw(uint64_t bytesRead) {
  lastDraw_ = std::chrono::steady_clock::now();
  char line[512];
  int length = 0;
  const Unit unit = UnitFor(size_ > 0 ? size_ : bytesRead);
  if (size_ > 0)
    length = std::snprintf(line, sizeof line, "loading %s: %.1f of %.1f %s (%d %%)", name_.c_str(),
                           double(bytesRead) / unit.bytes, double(size_) / unit.bytes, unit.name,
                           int(bytesRead * 100 / size_));
  else
    length = std::snprintf(line, sizeof line, "loading %s: %.1f %s", name_.c_str(),
                           double(bytesRead) / unit.bytes, unit.name);
  if (length < 0) return;
  std::size_t drawn = std::size_t(length) < sizeof line ? std::size_t(length) : sizeof line - 1;
  // A line longer than the terminal would wrap, and each redraw would start a new one below it.
  const int columns = os::TerminalColumns(stderr);
  if (columns > 1 && drawn > std::size_t(columns - 1)) {
    drawn = std::size_t(columns - 1);
    while (drawn > 0 && (static_cast<unsigned char>(line[drawn]) & 0xC0) == 0x80) --drawn;
  }
  line[drawn] = 0;
  // Pads over a longer line drawn before, so no stale characters stay at its end.
  std::fprintf(stderr, "\r%s%*s", line,
               drawn < drawnLength_ ? int(drawnLength_ - drawn) : 0, "");
  std::fflush(stderr);
  if (drawn > drawnLength_) drawnLength_ = drawn;
}

}  // namespace torvel
