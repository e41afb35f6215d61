// The two things zolt-host asks of the operating system beyond the platform layer: its own
// folder and its command line in UTF-8.
#include <string>
#include <vector>

#include "host/zolt_host/options.h"

#if defined(_WIN32)
#include <windows.h>

// The C run-time's wide command line (msvcrt exports it; mingw declares it only internally).
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, int* info);
#else
#include <unistd.h>
#endif

namespace zolt_host {

#if defined(_WIN32)

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** env = nullptr;
  int info = 0;
  if (__wgetmainargs(&count, &wide, &env, 0, &info) != 0 || !wide)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(n > 0 ? std::size_t(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    arg.resize(arg.size() - 1);
    args.push_back(arg);
  }
  return args;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n < MAX_PATH ? n : 0);
  std::size_t cut = folder.find_last_of("\\/");
  return cut == std::string::npos ? std::string(".\\") : folder.substr(0, cut + 1);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string folder(path, n > 0 ? std::size_t(n) : 0);
  std::size_t cut = folder.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : folder.substr(0, cut + 1);
}

#endif

// The host program works in its own folder, as the real host does: then a relative folder that
// the plug-in creates and a relative file that the host opens are the same place.
bool EnterFolder(const std::string& folder) {
#if defined(_WIN32)
  return SetCurrentDirectoryA(folder.c_str()) != 0;
#else
  return chdir(folder.c_str()) == 0;
#endif
}

}  // namespace zolt_host
