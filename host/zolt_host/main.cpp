// Placeholder: the host program is not built yet.
#include <cstdio>
int main() {
  std::fprintf(stderr, "zolt-host: not built yet\n");
  return 4;
}
