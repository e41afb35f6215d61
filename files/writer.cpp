// Placeholder: export writer not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::WriteExportFiles() { return 1; }
}  // namespace zolt
