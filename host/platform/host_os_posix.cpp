#include "host/platform/host_os.h"

#include <unistd.h>

namespace torvel::os {

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void UseNativeSeparators(std::string* path) {
  for (char& c : *path)
    if (c == '\\') c = '/';
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

// The native build's ordinals are ZoltOrdinalExports alone, which exports.cpp rewrites itself.
void RestoreExportTable() {}
void RemoveExportedOrdinal(uint16_t) {}

}  // namespace torvel::os
