/*
 * Answers through POSIX calls and Linux's /proc, and shares one value, the exit code that the
 * SIGINT handler ends the process with.
 */
#include "host/platform/program_os.h"

#include <unistd.h>

#include <csignal>

namespace zolt_host {

const char* const kLibrarySuffix = ".so";

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string ProgramFolder() {
  char path[4096];
  // readlink adds no terminator and gives -1 on failure; the text is then empty and "./" comes
  // back.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string folder(path, n > 0 ? std::size_t(n) : 0);
  std::size_t cut = folder.find_last_of('/');
  return cut == std::string::npos ? std::string("./") : folder.substr(0, cut + 1);
}

bool EnterFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

void UseBinaryStandardStreams() {}

namespace {
volatile std::sig_atomic_t g_interruptedExit = 130;
// _exit may be called from a signal handler, while exit may not.
extern "C" void OnInterrupt(int) { _exit(g_interruptedExit); }
}  // namespace

void EndOnInterrupt(int exitCode) {
  g_interruptedExit = exitCode;
  std::signal(SIGINT, OnInterrupt);
}

}  // namespace zolt_host
