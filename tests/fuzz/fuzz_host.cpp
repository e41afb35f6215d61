#include "tests/fuzz/fuzz_host.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>

#include "host/control.h"
#include "shell/module_state.h"

namespace zolt::fuzz {

bool StartFuzzHost() {
  static char home[] = "/tmp/zolt-fuzz-XXXXXX";
  if (!mkdtemp(home)) {
    std::perror("mkdtemp");
    return false;
  }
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
