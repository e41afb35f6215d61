#include "host/platform/program_os.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <fcntl.h>
#include <io.h>

// The C run-time's wide command line (msvcrt exports it; mingw declares it only internally).
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int glob, int* info);

namespace zolt_host {

const char* const kLibrarySuffix = ".dll";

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

// The folder comes in UTF-8 (from the wide command line): the wide call takes it as it is.
bool EnterFolder(const std::string& folder) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, folder.c_str(), -1, wide.data(), n);
  return SetCurrentDirectoryW(wide.c_str()) != 0;
}

namespace {
UINT g_interruptedExit = 130;
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ExitProcess(g_interruptedExit);
}
}  // namespace

void EndOnInterrupt(int exitCode) {
  g_interruptedExit = UINT(exitCode);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

// Text mode would add a carriage return to each line.
void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace zolt_host
