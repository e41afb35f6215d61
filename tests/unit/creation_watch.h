// Watches every file and folder that the code linked into the test program creates (the plug-in's
// and the reference host's: mkdir, fopen for writing, open with O_CREAT, the target of a rename),
// so a test can say where a run left things. The test program is linked with --wrap for those
// calls (tests/CMakeLists.txt); with no watch on they pass straight through.
//
// While a watch is on, a creation outside its fence folder is recorded and refused (EACCES), so
// that a run that would write anywhere on the machine shows it without doing it.
#pragma once

#include <string>
#include <vector>

namespace zolt::testing {

struct Creation {
  std::string path;  // absolute and lexically normal, without a trailing separator
  bool refused;      // outside the fence: not done
};

class CreationWatch {
 public:
  explicit CreationWatch(const std::string& fence);
  ~CreationWatch();
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  const std::vector<Creation>& Creations() const;
  void Clear();
};

// The absolute, lexically normal form of path (relative to the working folder), without a
// trailing separator.
std::string NormalPath(const std::string& path);

// Whether path is folder or lies below it (both normal).
bool WithinFolder(const std::string& path, const std::string& folder);

}  // namespace zolt::testing
