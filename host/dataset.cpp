// Placeholder: the data set loader is not built yet; only the empty data set is known.
#include "host/state.h"

namespace torvel {
bool LoadDataSet(const char* path, HostSection*, std::vector<int32_t>*, std::string* error) {
  if (!path) return true;
  *error = "--data: the data set loader is not built yet";
  return false;
}
}  // namespace torvel
