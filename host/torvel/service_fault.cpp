// How a service stops the process when it is called in a way it must not be (see state.h): the
// one thing every service file shares beyond its own state.
#include <cstdio>
#include <cstdlib>

#include "host/torvel/state.h"

namespace torvel {

[[noreturn]] void ServiceFault(uint16_t ordinal, const char* what) {
  std::fflush(stdout);
  std::fprintf(stderr, "TORVEL: service %u: %s\n", unsigned(ordinal), what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace torvel
