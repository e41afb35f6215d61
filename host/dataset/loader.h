// The data set loader: a data set file (JSON) laid out into the host's records (host_data.h), and
// what its "host" section says of the host itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "contract/host_services.h"
#include "host/dataset/host_data.h"

namespace torvel {

// The "host" section of a data set (defaults describe a complete, accepting host).
struct HostSection {
  int32_t interfaceVersion = zolt::kInterfaceVersion;
  bool acceptsModule = true;
  std::string rejectReason;               // Mazovia
  std::vector<uint16_t> missingOrdinals;
  std::vector<int32_t> missingTables;
  std::vector<std::pair<int32_t, int32_t>> recordSizes;  // table -> reported record length
  uint32_t modeFlags = 0;
};

// Lays the data set out into the host's records *data, or, with a null path, leaves them without
// records. On error returns false with "JSON path: what is wrong" in *error, and nothing of the
// file stays: no records, no excluded categories, *host as without a data set.
bool LayOutDataSet(const char* path, HostData* data, HostSection* host,
                   std::vector<int32_t>* excludedCategories, std::string* error);

}  // namespace torvel
