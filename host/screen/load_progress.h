// The progress line of a data set load: bytes read of the file's size, redrawn in place on
// standard error while the load runs and erased when it ends. Shown only where the run's
// progress is (host/screen/progress.h: standard error a terminal, not --quiet), so that logs and pipes
// never see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace torvel {

class LoadProgress {
 public:
  // size 0: unknown (then only the bytes read are shown).
  LoadProgress(const std::string& name, uint64_t size);
  ~LoadProgress();
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;

  void Update(uint64_t bytesRead);

 private:
  void Draw(uint64_t bytesRead);

  bool shown_;
  std::string name_;
  uint64_t size_;
  std::size_t drawnLength_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace torvel
