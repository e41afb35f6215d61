/*
 * Stands between the program and the calls that create files, so that a test can see and limit
 * where they write. Each __wrap_ function asks Allow about the path, then either goes on to its
 * __real_ counterpart or returns that call's failure value with errno set. The answer depends on
 * one global watch, which a CreationWatch fills when it is made and resets when it is destroyed.
 * Watches therefore do not nest: a second one replaces the first, and the end of either switches
 * watching off.
 */
#include "tests/unit/creation_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

extern "C" {
// With --wrap the linker sends calls of mkdir to __wrap_mkdir and resolves __real_mkdir to the
// library's own function.
int __real_mkdir(const char* path, mode_t mode);
FILE* __real_fopen(const char* path, const char* mode);
FILE* __real_fopen64(const char* path, const char* mode);
int __real_open(const char* path, int flags, ...);
int __real_open64(const char* path, int flags, ...);
int __real_rename(const char* from, const char* to);
}

namespace zolt::testing {

namespace {

struct Watch {
  bool on = false;
  std::string fence;
  std::vector<Creation> creations;
} g_watch;

// Records a creation while a watch is on; false when it must be refused.
bool Allow(const char* path) {
  // A null path is left for the real call to deal with.
  if (!g_watch.on || !path) return true;
  // Normalised first, so a path that climbs out of the fence through ".." is judged by where it
  // leads.
  const std::string normal = NormalPath(path);
  const bool inside = WithinFolder(normal, g_watch.fence);
  // Recorded before the real call runs, so an entry is an attempt, whether or not it then
  // succeeds.
  g_watch.creations.push_back(Creation{normal, !inside});
  if (!inside) errno = EACCES;
  return inside;
}

bool Creates(const char* mode) {
  // "r+" opens only a file that exists, so it does not count.
  return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a'));
}

}  // namespace

// By hand rather than with std::filesystem: a sweep normalises every path it sees, and the
// library's paths cost several times the export they watch.
std::string NormalPath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char cwd[4096];
    full = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + full;
  }
  // The parts are views into full, which must stay unchanged until they are joined.
  std::vector<std::string_view> parts;
  const std::string_view view(full);
  for (std::size_t start = 0; start < view.size();) {
    std::size_t end = view.find('/', start);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view part = view.substr(start, end - start);
    if (part == "..") {
      // ".." at the root stays there: "/../a" gives "/a", and "/a/./b//../c" gives "/a/c".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal;
  for (const std::string_view part : parts) (normal += '/') += part;
  return normal.empty() ? "/" : normal;
}

bool WithinFolder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  // The separator keeps "/tmp/ab" from counting as inside "/tmp/a".
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

CreationWatch::CreationWatch(const std::string& fence) {
  g_watch = Watch{true, NormalPath(fence), {}};
}

CreationWatch::~CreationWatch() { g_watch = Watch{}; }

const std::vector<Creation>& CreationWatch::Creations() const { return g_watch.creations; }

void CreationWatch::Clear() { g_watch.creations.clear(); }

}  // namespace zolt::testing

using zolt::testing::Allow;
using zolt::testing::Creates;

extern "C" {

int __wrap_mkdir(const char* path, mode_t mode) {
  return Allow(path) ? __real_mkdir(path, mode) : -1;
}

FILE* __wrap_fopen(const char* path, const char* mode) {
  return !Creates(mode) || Allow(path) ? __real_fopen(path, mode) : nullptr;
}

FILE* __wrap_fopen64(const char* path, const char* mode) {
  return !Creates(mode) || Allow(path) ? __real_fopen64(path, mode) : nullptr;
}

// The mode argument is there only with O_CREAT.
int __wrap_open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return !(flags & O_CREAT) || Allow(path) ? __real_open(path, flags, mode) : -1;
}

int __wrap_open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return !(flags & O_CREAT) || Allow(path) ? __real_open64(path, flags, mode) : -1;
}

int __wrap_rename(const char* from, const char* to) {
  // Only the target is judged, since the source is not created.
  return Allow(to) ? __real_rename(from, to) : -1;
}

}  // extern "C"
