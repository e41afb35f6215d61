// Placeholder: host tables not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::OpenHostTables() { return 1; }
}  // namespace zolt
