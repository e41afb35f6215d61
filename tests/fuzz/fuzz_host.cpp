#include "tests/fuzz/fuzz_host.h"

#include <dlfcn.h>
#include <ftw.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "host/torvel/control.h"
#include "shell/module_state.h"

namespace zolt::fuzz {

namespace {

char g_home[] = "/tmp/zolt-fuzz-XXXXXX";

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  if (std::remove(path) != 0) std::perror(path);
  return 0;
}

// The home and everything the host wrote into it. Runs when the program exits normally; after a
// crash or a failed property (abort) the home stays, to show what the host had written - the
// finding's input reproduces in a fresh home.
void RemoveHome() { nftw(g_home, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

bool StartFuzzHost() {
  char* home = g_home;
  if (!mkdtemp(home)) {
    std::perror("mkdtemp");
    return false;
  }
  std::atexit(RemoveHome);
  TorvelSetup setup{};
  setup.home = home;
  setup.today = "2024-03-11";
  setup.now = "08:30:00";
  setup.quiet = 1;
  char error[1024] = {};
  if (TorvelConfigure(&setup, error, sizeof error) != 0) {
    std::fprintf(stderr, "the reference host did not start: %s\n", error);
    return false;
  }
  // The program itself exports the host's services (linked with -rdynamic).
  HostModule = dlopen(nullptr, RTLD_NOW);
  OwnInstance = HostModule;
  ResetBindingRecord();
  BindAllHostServices();
  if (MissingOrdinalCount != 0) {
    std::fprintf(stderr, "%u host services were not found\n", unsigned(MissingOrdinalCount));
    return false;
  }
  return true;
}

}  // namespace zolt::fuzz
